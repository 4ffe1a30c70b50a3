// The first refresh started before the window: the window's first request takes
// its result when it asks for the same refresh, and only then.
#include "app/early_refresh.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "app/events/user_event.h"
#include "platform/event_channel.h"
#include "support/scoped_env.h"
#include "support/scratch_repo.h"

namespace tolvan {
namespace {

namespace fs = std::filesystem;
using testing::ScopedEnv;

GitEvent loaded(const std::string& folder, std::uint64_t sequence) {
  RepoSnapshot snapshot;
  snapshot.current_branch = "main";
  return GitEvent{GitEvent::RepoLoaded{folder, snapshot, sequence}};
}

std::vector<GitEvent> git_events(EventChannel<UserEvent>& channel) {
  std::vector<GitEvent> out;
  for (UserEvent& e : channel.drain()) out.push_back(std::get<UserEvent::Git>(e.value).event);
  return out;
}

TEST(EarlyRefresh, OnlyTheFirstRequestForTheSameRefreshTakesTheResult) {
  struct Case {
    const char* name;
    bool chosen;  // the thread chose a refresh at all
    std::string folder;
    bool all_branches;
    bool before_result;  // the request comes while the queries still run
    bool taken;
  };
  const Case cases[] = {
      {"same refresh, result later", true, "/r/a", true, true, true},
      {"same refresh, result already there", true, "/r/a", true, false, true},
      {"another folder", true, "/r/b", true, true, false},
      {"another branch choice", true, "/r/a", false, false, false},
      {"nothing chosen", false, "/r/a", true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto channel = std::make_shared<EventChannel<UserEvent>>();
    EarlyRefresh early;
    std::mutex mutex;
    std::condition_variable cv;
    bool release = false;
    std::thread thread([&] {
      early.run(
          [&]() -> std::optional<EarlyRefresh::Request> {
            if (!c.chosen) return std::nullopt;
            return EarlyRefresh::Request{"/r/a", true};
          },
          [&](const EarlyRefresh::Request& r) {
            std::unique_lock lock(mutex);
            cv.wait(lock, [&] { return release; });
            return loaded(r.folder, 0);
          });
    });
    const auto let_it_finish = [&] {
      {
        std::lock_guard lock(mutex);
        release = true;
      }
      cv.notify_all();
    };
    if (!c.before_result) {
      let_it_finish();
      thread.join();
    }
    EXPECT_EQ(early.adopt(git_event_sink(EventLoopProxy(channel)), c.folder, c.all_branches, 7),
              c.taken);
    // A second request never takes it, whatever it asks for.
    EXPECT_FALSE(early.adopt(git_event_sink(EventLoopProxy(channel)), "/r/a", true, 8));
    if (c.before_result) {
      let_it_finish();
      thread.join();
    }
    const std::vector<GitEvent> events = git_events(*channel);
    if (c.taken) {
      EXPECT_EQ(events, std::vector<GitEvent>{loaded("/r/a", 7)});
    } else {
      EXPECT_TRUE(events.empty());
    }
  }
}

// Notes the refreshes handed on to it.
struct NotedJobs final : JobStarter {
  std::vector<std::string> refreshed;
  void start_refresh(GitEventSink, std::string folder, bool, std::uint64_t) override {
    refreshed.push_back(folder);
  }
  void start_command(GitEventSink, CommandLine, std::string, std::uint64_t) override {}
  void start_commands(GitEventSink, std::vector<CommandLine>, std::string, std::uint64_t) override {
  }
  void start_diff(GitEventSink, DiffRequest) override {}
};

TEST(EarlyRefreshJobs, ARefreshAskedForOnceTheResultIsOutWaitsForTheRelease) {
  auto channel = std::make_shared<EventChannel<UserEvent>>();
  auto early = std::make_shared<EarlyRefresh>();
  NotedJobs inner;
  EarlyRefreshJobs jobs(inner, early);
  jobs.release();  // before the result: nothing to do, nothing decided
  early->run(
      [] {
        return EarlyRefresh::Request{"/r/a", true};
      },
      [](const EarlyRefresh::Request& r) { return loaded(r.folder, 0); });
  jobs.start_refresh(git_event_sink(EventLoopProxy(channel)), "/r/a", true,
                     1);  // taken by the early one
  EXPECT_TRUE(inner.refreshed.empty());
  EXPECT_EQ(git_events(*channel), std::vector<GitEvent>{loaded("/r/a", 1)});
  jobs.start_refresh(git_event_sink(EventLoopProxy(channel)), "/r/a", true,
                     2);  // the focus's, held
  EXPECT_TRUE(inner.refreshed.empty());
  jobs.release();
  EXPECT_EQ(inner.refreshed, std::vector<std::string>{"/r/a"});
  jobs.start_refresh(git_event_sink(EventLoopProxy(channel)), "/r/b", true,
                     3);  // later ones go at once
  jobs.release();
  EXPECT_EQ(inner.refreshed, (std::vector<std::string>{"/r/a", "/r/b"}));
}

// The chosen refresh is the one the window's start-up asks for: the start
// folder's repository, with the configured branch choice, and the rehearsal
// stores no session.
TEST(EarlyRefresh, ChoosesTheStartFoldersRepositoryAndStoresNothing) {
  testing::ScratchRepo repo;
  repo.commit_file("src/a.txt", "a\n", "first");
  testing::ScratchDir config;
  ScopedEnv xdg("XDG_CONFIG_HOME", config.path().c_str());
  const auto request = first_refresh_request(repo.sub("src"), load_config().config);
  ASSERT_TRUE(request);
  EXPECT_EQ(fs::canonical(request->folder), fs::canonical(repo.path()));
  EXPECT_TRUE(request->all_branches);
  EXPECT_TRUE(fs::is_empty(config.path()));

  // all branches off in init.lua
  fs::create_directories(fs::path(config.path()) / "tolvan");
  std::ofstream(fs::path(config.path()) / "tolvan" / "init.lua")
      << "return { git_history_all_branches = false }\n";
  const auto narrow = first_refresh_request(repo.path(), load_config().config);
  ASSERT_TRUE(narrow);
  EXPECT_FALSE(narrow->all_branches);
}

}  // namespace
}  // namespace tolvan
