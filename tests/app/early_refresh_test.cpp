// The first refresh started before the window: the window's first request takes
// its result when it asks for the same refresh, and only then.
#include "app/early_refresh.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "app/events/thread_message.h"
#include "platform/event_channel.h"
#include "support/poll_until.h"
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

std::vector<GitEvent> git_events(EventChannel<ThreadMessage>& channel) {
  std::vector<GitEvent> out;
  for (ThreadMessage& e : channel.drain())
    out.push_back(std::get<ThreadMessage::Git>(e.value).event);
  return out;
}

// A gate a thread waits at until the test opens it.
class Gate {
 public:
  void open() {
    {
      std::lock_guard lock(mutex_);
      open_ = true;
    }
    cv_.notify_all();
  }
  void wait() {
    std::unique_lock lock(mutex_);
    cv_.wait(lock, [&] { return open_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  bool open_ = false;
};

TEST(EarlyRefresh, OnlyTheFirstRequestForTheSameRefreshTakesTheResult) {
  // When the window asks: before the thread has chosen (its lookup of the start
  // folder may hang), while the chosen refresh runs, or once its result is there.
  enum class When { BeforeTheChoice, WhileItRuns, AfterTheResult };
  enum class Outcome {
    Taken,      // the early result goes to the window
    Refused,    // false: the window runs the refresh itself
    Otherwise,  // true, and the thread runs the window's refresh instead
  };
  struct Case {
    const char* name;
    bool chosen;  // the thread chose a refresh at all
    std::string folder;
    bool all_branches;
    When when;
    Outcome outcome;
  };
  const Case cases[] = {
      {"same refresh, result later", true, "/r/a", true, When::WhileItRuns, Outcome::Taken},
      {"same refresh, result already there", true, "/r/a", true, When::AfterTheResult,
       Outcome::Taken},
      {"same refresh, asked before the choice", true, "/r/a", true, When::BeforeTheChoice,
       Outcome::Taken},
      {"another folder", true, "/r/b", true, When::WhileItRuns, Outcome::Refused},
      {"another branch choice", true, "/r/a", false, When::AfterTheResult, Outcome::Refused},
      {"another folder, asked before the choice", true, "/r/b", true, When::BeforeTheChoice,
       Outcome::Otherwise},
      {"nothing chosen", false, "/r/a", true, When::AfterTheResult, Outcome::Refused},
      {"nothing chosen, asked before the choice", false, "/r/a", true, When::BeforeTheChoice,
       Outcome::Otherwise},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto channel = std::make_shared<EventChannel<ThreadMessage>>();
    EarlyRefresh early;
    Gate choose, running, result;
    std::thread thread([&] {
      early.run(
          [&]() -> std::optional<EarlyRefresh::Request> {
            choose.wait();
            if (!c.chosen) return std::nullopt;
            return EarlyRefresh::Request{"/r/a", true};
          },
          [&](const EarlyRefresh::Request& r) {
            running.open();
            result.wait();
            return loaded(r.folder, 0);
          });
    });
    if (c.when != When::BeforeTheChoice) {
      choose.open();
      if (c.chosen) running.wait();
    }
    if (c.when == When::AfterTheResult) {
      result.open();
      thread.join();
    }
    int otherwise = 0;
    EXPECT_EQ(early.adopt(git_event_sink(EventLoopProxy(channel)), c.folder, c.all_branches, 7,
                          [&] { ++otherwise; }),
              c.outcome != Outcome::Refused);
    // A second request never takes it, whatever it asks for.
    EXPECT_FALSE(early.adopt(git_event_sink(EventLoopProxy(channel)), "/r/a", true, 8,
                             [&] { ADD_FAILURE() << "a second request ran"; }));
    if (c.when == When::BeforeTheChoice) choose.open();
    if (c.when != When::AfterTheResult) {
      result.open();
      thread.join();
    }
    const std::vector<GitEvent> events = git_events(*channel);
    if (c.outcome == Outcome::Taken) {
      EXPECT_EQ(events, std::vector<GitEvent>{loaded("/r/a", 7)});
    } else {
      EXPECT_TRUE(events.empty());
    }
    EXPECT_EQ(otherwise, c.outcome == Outcome::Otherwise ? 1 : 0);
  }
}

// The early refresh's history preview waits with it for the window: posted with
// the window's sequence ahead of the result, whether the window asks before or
// after the preview is there; a preview later than the result has nothing to add.
TEST(EarlyRefresh, ThePreviewGoesToTheWindowAheadOfTheResult) {
  const auto preview = [](std::uint64_t sequence) {
    CommitEntry c;
    c.hash = "abc";
    return GitEvent{GitEvent::HistoryPreview{"/r/a", {c}, sequence, nullptr}};
  };
  for (const bool asks_first : {true, false}) {
    SCOPED_TRACE(asks_first ? "the window asks first" : "the preview is there first");
    auto channel = std::make_shared<EventChannel<ThreadMessage>>();
    EarlyRefresh early;
    Gate asked, offered;
    std::thread thread([&] {
      early.run(
          [] {
            return EarlyRefresh::Request{"/r/a", true};
          },
          [&](const EarlyRefresh::Request& r) {
            if (asks_first) asked.wait();
            early.offer_preview(preview(0));
            offered.open();
            if (!asks_first) asked.wait();
            return loaded(r.folder, 0);
          });
    });
    if (!asks_first) offered.wait();
    EXPECT_TRUE(early.adopt(git_event_sink(EventLoopProxy(channel)), "/r/a", true, 7, [] {}));
    asked.open();
    thread.join();
    EXPECT_EQ(git_events(*channel), (std::vector<GitEvent>{preview(7), loaded("/r/a", 7)}));
    early.offer_preview(preview(0));
    EXPECT_TRUE(git_events(*channel).empty());
  }
}

// The lookups the thread made while choosing are the window's start-up's: each
// answer is given once, now or once the thread is done choosing; a folder the
// thread did not look up is looked up by git on a worker.
TEST(EarlyRefresh, TheWindowsStartTakesTheLookupsTheThreadMade) {
  testing::ScratchRepo repo;
  testing::ScratchDir plain;
  auto channel = std::make_shared<EventChannel<ThreadMessage>>();
  const GitEventSink sink = git_event_sink(EventLoopProxy(channel));
  const TopLevel answer{"/r/a"};
  const auto found = [](const TopLevelRequest& request, const TopLevel& top) {
    return GitEvent{GitEvent::TopLevelFound{request, top}};
  };

  EarlyRefresh early;
  Gate recorded, choose;
  std::thread thread([&] {
    early.run(
        [&]() -> std::optional<EarlyRefresh::Request> {
          early.record_lookup("/start", answer);
          recorded.open();
          choose.wait();
          return std::nullopt;
        },
        [](const EarlyRefresh::Request& r) { return loaded(r.folder, 0); });
  });
  // Asked while the thread still chooses: its own lookup's answer when it has
  // one, else an answer once it has chosen.
  const TopLevelRequest start{"/start", 1}, other{repo.path(), 2}, none{plain.str(), 3};
  recorded.wait();
  EXPECT_TRUE(early.adopt_lookup(sink, start));
  EXPECT_EQ(git_events(*channel), std::vector<GitEvent>{found(start, answer)});
  EXPECT_FALSE(early.take_lookup("/start")) << "an answer was given twice";
  EXPECT_TRUE(early.adopt_lookup(sink, other));
  EXPECT_TRUE(git_events(*channel).empty());
  choose.open();
  thread.join();
  // Not looked up by the thread: git is asked on a worker.
  std::vector<GitEvent> events;
  EXPECT_TRUE(testing::poll_until([&] {
    for (GitEvent& e : git_events(*channel)) events.push_back(std::move(e));
    return !events.empty();
  }));
  ASSERT_EQ(events.size(), 1u);
  const auto& worker = std::get<GitEvent::TopLevelFound>(events[0].value);
  EXPECT_EQ(worker.request, other);
  ASSERT_TRUE(worker.answer && *worker.answer);
  EXPECT_EQ(fs::canonical(**worker.answer), fs::canonical(repo.path()));
  // Once the thread has chosen, a folder it did not look up is the caller's.
  EXPECT_FALSE(early.adopt_lookup(sink, none));
}

// Notes the refreshes handed on to it.
struct NotedJobs final : JobStarter {
  std::vector<std::string> refreshed;
  void start_refresh(GitEventSink, std::string folder, bool, std::uint64_t,
                     std::optional<std::string>) override {
    refreshed.push_back(folder);
  }
  void start_job(GitEventSink, GitJob) override {}
  void start_diff(GitEventSink, DiffRequest) override {}
  std::vector<std::string> looked_up;
  std::expected<void, std::string> start_toplevel(GitEventSink, TopLevelRequest request) override {
    looked_up.push_back(request.folder);
    return {};
  }
};

TEST(EarlyRefreshJobs, ARefreshAskedForOnceTheResultIsOutWaitsForTheRelease) {
  auto channel = std::make_shared<EventChannel<ThreadMessage>>();
  auto early = std::make_shared<EarlyRefresh>();
  NotedJobs inner;
  EarlyRefreshJobs jobs(inner, early);
  jobs.release();  // before the result: nothing to do, nothing decided
  early->run(
      [] {
        return EarlyRefresh::Request{"/r/a", true};
      },
      [](const EarlyRefresh::Request& r) { return loaded(r.folder, 0); });
  jobs.start_refresh(git_event_sink(EventLoopProxy(channel)), "/r/a", true, 1,
                     std::nullopt);  // taken by the early one
  EXPECT_TRUE(inner.refreshed.empty());
  EXPECT_EQ(git_events(*channel), std::vector<GitEvent>{loaded("/r/a", 1)});
  jobs.start_refresh(git_event_sink(EventLoopProxy(channel)), "/r/a", true, 2,
                     std::nullopt);  // the focus's, held
  EXPECT_TRUE(inner.refreshed.empty());
  jobs.release();
  EXPECT_EQ(inner.refreshed, std::vector<std::string>{"/r/a"});
  jobs.start_refresh(git_event_sink(EventLoopProxy(channel)), "/r/b", true, 3,
                     std::nullopt);  // later ones go at once
  jobs.release();
  EXPECT_EQ(inner.refreshed, (std::vector<std::string>{"/r/a", "/r/b"}));
}

// A window that goes before the thread has chosen is never answered: no refresh
// is started through its job starter, nothing is looked up or posted for it.
TEST(EarlyRefresh, AWindowThatIsGoneIsNotAnswered) {
  auto channel = std::make_shared<EventChannel<ThreadMessage>>();
  const GitEventSink sink = git_event_sink(EventLoopProxy(channel));
  EarlyRefresh early;
  Gate choose;
  std::thread thread([&] {
    early.run(
        [&]() -> std::optional<EarlyRefresh::Request> {
          choose.wait();
          return EarlyRefresh::Request{"/r/a", true};
        },
        [](const EarlyRefresh::Request& r) { return loaded(r.folder, 0); });
  });
  int otherwise = 0;
  EXPECT_TRUE(early.adopt(sink, "/r/b", true, 1, [&] { ++otherwise; }));
  EXPECT_TRUE(early.adopt_lookup(sink, {"/r/c", 2}));
  early.forget_waiting();
  choose.open();
  thread.join();
  EXPECT_EQ(otherwise, 0);
  EXPECT_TRUE(git_events(*channel).empty());
}

// Only the window's start-up takes the thread's lookups: a later open of the same
// folder asks git afresh (a repository may have been made there since).
TEST(EarlyRefreshJobs, OnlyTheStartTakesTheThreadsLookups) {
  auto channel = std::make_shared<EventChannel<ThreadMessage>>();
  auto early = std::make_shared<EarlyRefresh>();
  NotedJobs inner;
  EarlyRefreshJobs jobs(inner, early);
  early->run(
      [&]() -> std::optional<EarlyRefresh::Request> {
        early->record_lookup("/a", {"/a"});
        early->record_lookup("/b", {"/b"});
        return std::nullopt;
      },
      [](const EarlyRefresh::Request& r) { return loaded(r.folder, 0); });
  EXPECT_EQ(jobs.toplevel_at_hand("/a"), (TopLevel{"/a"}));
  jobs.end_start();
  EXPECT_FALSE(jobs.toplevel_at_hand("/b"));
  jobs.start_toplevel(git_event_sink(EventLoopProxy(channel)), {"/b", 1});
  EXPECT_EQ(inner.looked_up, std::vector<std::string>{"/b"});
  EXPECT_TRUE(git_events(*channel).empty());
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
