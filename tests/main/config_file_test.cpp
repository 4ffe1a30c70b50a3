#include "main/config_file.h"
#include "platform/launch/open_rules.h"
#include "platform/whole_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <expected>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "config/config_fixture.h"
#include "config/load_config.h"
#include "platform/event_channel.h"
#include "platform/thread_start.h"
#include "support/files.h"
#include "support/poll_until.h"
#include "support/processes.h"
#include "theme/theme.h"
#include "theme/warnings.h"

namespace tolvan {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::ConfigFolder;
using testing::read_file;
using testing::ScopedEnv;
using testing::write_file;

// A last-write time well in the past, so a time the file system sets by itself
// never matches it by accident.
const fs::file_time_type kOldTime = fs::file_time_type::clock::now() - 240h;

// The status message of a failed creation; none when the file is there.
std::optional<std::string> failure(const std::expected<void, std::string>& created) {
  if (created) return std::nullopt;
  return created.error();
}

TEST(DefaultInitLua, ThirtyTwoLinesEachEndedByCrLf) {
  std::string_view text = default_init_lua();
  ASSERT_TRUE(text.ends_with("\r\n"));
  std::vector<std::string_view> lines;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find("\r\n", start);
    ASSERT_NE(end, std::string_view::npos);
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  ASSERT_EQ(lines.size(), 32u);
  for (auto line : lines) {
    EXPECT_EQ(line.find_first_of(std::string_view("\r\n\0", 3)), std::string_view::npos) << line;
  }
  EXPECT_EQ(lines[0], "-- tolvan - your config. Ctrl+S saves it and applies it immediately.");
  EXPECT_EQ(lines[5], "--   " + std::string(kProductWebSite));
  EXPECT_EQ(lines[8],
            "  -- Bundled: \"eink\" (light), \"space\", \"forest\", \"deep_ocean\", \"mars\".");
  EXPECT_EQ(lines[25], "  restore_tabs = true,      -- reopen last session's tabs");
  EXPECT_EQ(lines[31], "}");
}

// The default file must say what the program does with no file at all: the
// options it sets are the ones the program uses when they are unset.
TEST(DefaultInitLua, LoadsCleanlyToTheProgramsDefaults) {
  ConfigFolder folder;
  ASSERT_EQ(failure(ensure_default_config(folder.init_lua())), std::nullopt);
  CapturedWarnings warnings;
  ConfigLoad got = load_config_file(folder.init_lua());
  EXPECT_EQ(got.error, std::nullopt);
  EXPECT_EQ(warnings.text(), "");

  const Config& c = got.config;
  EXPECT_EQ(c.theme, builtin_theme("eink"));
  EXPECT_EQ(c.cursor_blink, true);
  EXPECT_EQ(c.git_history_all_branches, true);
  EXPECT_EQ(c.restore_tabs, true);
  EXPECT_EQ(c.ui_font, std::nullopt);
  EXPECT_EQ(c.cursor_blink_ms, std::nullopt);
  EXPECT_EQ(c.tab_bar_width, std::nullopt);
  EXPECT_EQ(c.tab_bar_height, std::nullopt);
  EXPECT_EQ(c.tab_reorder, std::nullopt);
  EXPECT_EQ(c.animations, std::nullopt);
  // Rebinding open_folder to its own default chord moves it in the table but
  // binds exactly the default chords.
  auto defaults = default_key_chords();
  EXPECT_TRUE(std::is_permutation(c.keys.begin(), c.keys.end(), defaults.begin(), defaults.end()));
  EXPECT_EQ(lookup_key_chord(c.keys, 'o', true, false, false), KeyAction::OpenFolder);
}

TEST(DefaultConfig, WrittenOnlyWhenThereIsNoFile) {
  struct Case {
    const char* name;
    fs::path relative;                 // init.lua's place under the scratch root
    std::optional<std::string> prior;  // the file's content before the call; none: no file
  };
  const Case cases[] = {
      {"folder exists, no file", "tolvan/init.lua", std::nullopt},
      {"missing folders are created", "a/b/tolvan/init.lua", std::nullopt},
      {"empty file is kept", "tolvan/init.lua", ""},
      {"user's file is kept", "tolvan/init.lua", "return { theme = 'mars' }\n"},
      {"default file is not rewritten", "tolvan/init.lua", std::string(default_init_lua())},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ConfigFolder folder;
    fs::path path = folder.root() / c.relative;
    if (c.prior) {
      write_file(path, *c.prior);
      fs::last_write_time(path, kOldTime);
    }

    EXPECT_EQ(failure(ensure_default_config(path)), std::nullopt);
    ASSERT_TRUE(fs::is_regular_file(path));
    EXPECT_EQ(read_file(path), c.prior.value_or(std::string(default_init_lua())));
    if (c.prior) {
      EXPECT_EQ(fs::last_write_time(path), kOldTime);
    }

    // A second opening finds the file and leaves it, whatever it now holds.
    write_file(path, "-- mine\n");
    fs::last_write_time(path, kOldTime);
    EXPECT_EQ(failure(ensure_default_config(path)), std::nullopt);
    EXPECT_EQ(read_file(path), "-- mine\n");
    EXPECT_EQ(fs::last_write_time(path), kOldTime);
  }
}

// The file may appear after the check and before the write (another program,
// a second instance); the write must not replace it.
TEST(DefaultConfig, FileThatAppearsBeforeTheWriteIsKept) {
  ConfigFolder folder;
  write_file(folder.init_lua(), "return { cursor_blink = false }\n");
  EXPECT_EQ(failure(create_default_config(folder.init_lua())), std::nullopt);
  EXPECT_EQ(read_file(folder.init_lua()), "return { cursor_blink = false }\n");
}

// A link whose target is gone is the user's arrangement (a dotfiles folder,
// say): nothing is written through it to wherever it points.
TEST(DefaultConfig, DanglingLinkIsLeftAlone) {
  ConfigFolder folder;
  fs::path target = folder.root() / "elsewhere" / "init.lua";
  fs::create_symlink(target, folder.init_lua());
  EXPECT_EQ(failure(ensure_default_config(folder.init_lua())), std::nullopt);
  EXPECT_TRUE(fs::is_symlink(folder.init_lua()));
  EXPECT_FALSE(fs::exists(folder.root() / "elsewhere"));
}

TEST(DefaultConfig, FailureGivesTheStatusMessage) {
  struct Case {
    const char* name;
    fs::path blocker;   // a regular file in the way, under the scratch root
    fs::path relative;  // init.lua's place under the scratch root
    const char* message;
  };
  const Case cases[] = {
      {"a file where the folder should be", "cfg", "cfg/init.lua",
       "could not create config: Not a directory"},
      {"a file where a folder above should be", "cfg", "cfg/tolvan/init.lua",
       "could not create config: Not a directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ConfigFolder folder;
    write_file(folder.root() / c.blocker, "in the way");
    EXPECT_EQ(failure(ensure_default_config(folder.root() / c.relative)), c.message);
    EXPECT_EQ(read_file(folder.root() / c.blocker), "in the way");
  }
}

// Runs in a child process: a file-size limit of 100 bytes stops the write
// part-way; exits 0 when the message says so and no file is left.
[[noreturn]] void write_under_size_limit(const fs::path& path) {
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit limit{100, 100};
  setrlimit(RLIMIT_FSIZE, &limit);
  auto message = failure(ensure_default_config(path));
  bool ok = message == "could not create config: File too large" && !fs::exists(path);
  std::_Exit(ok ? 0 : 1);
}

// A write cut short (here by a file-size limit, as a full disk would) must not
// leave a truncated default behind: it would pass for the user's file and the
// default would never be written whole.
TEST(DefaultConfigDeathTest, WriteCutShortLeavesNoFile) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  ConfigFolder folder;
  fs::path path = folder.init_lua();
  EXPECT_EXIT(write_under_size_limit(path), ::testing::ExitedWithCode(0), "");
  EXPECT_FALSE(fs::exists(path));
  // Without the limit the next opening writes the whole file.
  EXPECT_EQ(failure(ensure_default_config(path)), std::nullopt);
  EXPECT_EQ(read_file(path), default_init_lua());
}

// What happens to the watched file while the watcher sleeps.
enum class Step {
  Nothing,
  Later,              // a newer last-write time
  Earlier,            // an older last-write time (a file restored from a backup)
  Create,             // the file appears
  Remove,             // the file disappears
  ParentBecomesFile,  // its folder is replaced by a file, so its metadata cannot be read
};

// Runs watch_file synchronously with a sleep that carries out one step per
// look. After the last step it closes the channel and changes the file once
// more, so the watcher's next post fails and it must return.
class WatchScript {
 public:
  WatchScript(fs::path path, std::vector<Step> steps)
      : path_(std::move(path)), steps_(std::move(steps)) {}

  // The number of ConfigChanged events posted.
  int run(bool present) {
    fs::create_directories(path_.parent_path());
    if (present) write(kOldTime);
    auto channel = std::make_shared<EventChannel<ThreadMessage>>();
    WatchTiming timing{250ms,
                       [&](std::chrono::milliseconds d) {
                         EXPECT_EQ(d, 250ms);
                         step(*channel);
                       },
                       /*poll=*/true,
                       {}};
    watch_file(path_, EventLoopProxy(channel), timing);
    EXPECT_EQ(calls_, steps_.size() + 1) << "the watcher stopped early";
    int events = 0;
    for (const auto& e : channel->drain()) {
      EXPECT_TRUE(std::holds_alternative<ThreadMessage::ConfigChanged>(e.value));
      ++events;
    }
    return events;
  }

 private:
  void write(fs::file_time_type time) {
    write_file(path_, "return {}\n");
    fs::last_write_time(path_, time);
  }

  void step(EventChannel<ThreadMessage>& channel) {
    std::size_t i = calls_++;
    fs::path dir = path_.parent_path();
    if (i < steps_.size()) {
      switch (steps_[i]) {
        case Step::Nothing:
          break;
        case Step::Later:
          fs::last_write_time(path_, kOldTime + std::chrono::minutes(++minutes_));
          break;
        case Step::Earlier:
          fs::last_write_time(path_, kOldTime - 1h);
          break;
        case Step::Create:
          write(kOldTime + std::chrono::minutes(++minutes_));
          break;
        case Step::Remove:
          fs::remove(path_);
          break;
        case Step::ParentBecomesFile:
          fs::remove_all(dir);
          write_file(dir, "not a folder");
          break;
      }
      return;
    }
    if (i > steps_.size())
      throw std::runtime_error("the watcher kept running after its post failed");
    channel.close();
    if (modification_time(path_)) {
      fs::remove(path_);
    } else {
      fs::remove_all(dir);
      fs::create_directories(dir);
      write(kOldTime + 24h);
    }
  }

  fs::path path_;
  std::vector<Step> steps_;
  std::size_t calls_ = 0;
  int minutes_ = 0;
};

TEST(SpawnConfigWatcher, NoThreadTellsTheWindow) {
  auto channel = std::make_shared<EventChannel<ThreadMessage>>();
  fail_next_thread_starts();
  spawn_config_watcher(EventLoopProxy(channel));
  const auto events = channel->drain();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events.front(),
            ThreadMessage{ThreadMessage::NoThread{"init.lua watcher: failed to spawn thread"}});
}

TEST(WatchFile, PostsOncePerChangeOfLastWriteTime) {
  using enum Step;
  struct Case {
    const char* name;
    bool present;  // init.lua exists when the watcher starts
    std::vector<Step> steps;
    int events;
  };
  const Case cases[] = {
      {"nothing changes", true, {Nothing, Nothing, Nothing}, 0},
      {"no file and none appears", false, {Nothing, Nothing}, 0},
      {"newer time, then quiet", true, {Later, Nothing, Nothing}, 1},
      {"older time", true, {Earlier, Nothing}, 1},
      {"file appears", false, {Create, Nothing}, 1},
      {"file disappears", true, {Remove, Nothing}, 1},
      {"every change once", true, {Later, Nothing, Later, Remove, Nothing, Create}, 4},
      {"unreadable metadata counts as gone", true, {ParentBecomesFile, Nothing}, 1},
      {"missing and unreadable look the same", false, {ParentBecomesFile, Nothing}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ConfigFolder folder;
    WatchScript script(folder.init_lua(), c.steps);
    EXPECT_EQ(script.run(c.present), c.events);
  }
}

// watch_file as the program runs it (notified of changes, not looking) on its
// own thread. It ends by closing the channel and changing the file once more,
// so the watcher's next post fails.
class NotifiedWatch {
 public:
  explicit NotifiedWatch(fs::path path)
      : path_(std::move(path)), channel_(std::make_shared<EventChannel<ThreadMessage>>([this] {
          std::lock_guard lock(mutex_);
          changed_.notify_all();
        })) {
    WatchTiming timing;
    timing.ready = [this] {
      std::lock_guard lock(mutex_);
      thread_id_ = static_cast<long>(::gettid());
      ready_ = true;
      changed_.notify_all();
    };
    thread_ = std::thread([this, timing] { watch_file(path_, EventLoopProxy(channel_), timing); });
    std::unique_lock lock(mutex_);
    EXPECT_TRUE(changed_.wait_for(lock, 10s, [&] { return ready_; }));
  }
  ~NotifiedWatch() {
    channel_->close();
    fs::create_directories(path_.parent_path());
    write_file(path_, "return {}\n");
    thread_.join();
  }

  // Waits until the watcher's thread sleeps in the kernel. `ready` runs just
  // before it blocks, so counting from there could catch its first sleep.
  bool wait_until_asleep() {
    return testing::poll_until(
        [&] {
          const std::optional<testing::ProcessInfo> thread = testing::process_info(thread_id_);
          return thread && thread->state == 'S';
        },
        2s, 2ms);
  }

  // How often the watcher's thread has gone to sleep and been woken so far.
  long wake_ups() {
    std::ifstream in("/proc/self/task/" + std::to_string(thread_id_) + "/status");
    long total = 0;
    for (std::string line; std::getline(in, line);) {
      if (line.starts_with("voluntary_ctxt_switches:") ||
          line.starts_with("nonvoluntary_ctxt_switches:"))
        total += std::stol(line.substr(line.find(':') + 1));
    }
    return total;
  }

  // The events posted within `wait` (returning as soon as there is one when
  // `until_one`), all of them ConfigChanged.
  int events(std::chrono::milliseconds wait, bool until_one) {
    std::unique_lock lock(mutex_);
    int count = 0;
    changed_.wait_for(lock, wait, [&] {
      for (const auto& e : channel_->drain()) {
        EXPECT_TRUE(std::holds_alternative<ThreadMessage::ConfigChanged>(e.value));
        ++count;
      }
      return until_one && count > 0;
    });
    return count;
  }

 private:
  fs::path path_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool ready_ = false;
  long thread_id_ = 0;
  std::shared_ptr<EventChannel<ThreadMessage>> channel_;
  std::thread thread_;
};

TEST(WatchFile, NotifiedOfEachChangeAndSilentOtherwise) {
  enum class Action { WriteInPlace, ReplaceByRename, Delete, Create, RemoveFolder };
  using enum Action;
  struct Case {
    const char* name;
    bool present;
    std::vector<Action> actions;  // each must post
  };
  const Case cases[] = {
      {"nothing changes", true, {}},
      {"written in place", true, {WriteInPlace, WriteInPlace}},
      {"replaced by renaming another file over it", true, {ReplaceByRename}},
      {"deleted and created again", true, {Delete, Create}},
      {"created where there was none", false, {Create}},
      {"its folder removed, then made again with the file", true, {RemoveFolder, Create}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ConfigFolder folder;
    const fs::path path = folder.init_lua();
    if (c.present) write_file(path, "return {}\n");
    NotifiedWatch watch(path);
    for (const Action action : c.actions) {
      switch (action) {
        case WriteInPlace:
          write_file(path, "return { font_size = 14 }\n");
          break;
        case ReplaceByRename:
          write_file(folder.dir() / "init.lua.tmp", "return { font_size = 15 }\n");
          fs::rename(folder.dir() / "init.lua.tmp", path);
          break;
        case Delete:
          fs::remove(path);
          break;
        case Create:
          fs::create_directories(path.parent_path());
          write_file(path, "return {}\n");
          break;
        case RemoveFolder:
          fs::remove_all(folder.dir());
          break;
      }
      // The first post, and any other the same change brings with it.
      const int posts = watch.events(10s, true) + watch.events(100ms, false);
      EXPECT_GE(posts, 1) << "action " << static_cast<int>(action);
    }
    // Then quiet: nothing changes, nothing is posted.
    EXPECT_EQ(watch.events(300ms, false), 0);
  }
}

// Nothing changing, the watcher's thread sleeps through: no look every so
// often (the program's idle stays silent).
TEST(WatchFile, SleepsWhileNothingChanges) {
  ConfigFolder folder;
  write_file(folder.init_lua(), "return {}\n");
  NotifiedWatch watch(folder.init_lua());
  ASSERT_TRUE(watch.wait_until_asleep());
  const long before = watch.wake_ups();
  EXPECT_EQ(watch.events(1500ms, false), 0);
  EXPECT_EQ(watch.wake_ups(), before);
}

TEST(WatchConfigFile, EndsAtOnceWithoutAConfigFolder) {
  ScopedEnv xdg("XDG_CONFIG_HOME", nullptr);
  ScopedEnv home("HOME", nullptr);
  ASSERT_EQ(config_path(), std::nullopt);
  auto channel = std::make_shared<EventChannel<ThreadMessage>>();
  int sleeps = 0;
  watch_config_file(EventLoopProxy(channel), {1ms, [&](auto) { ++sleeps; }, true, {}});
  EXPECT_EQ(sleeps, 0);
  EXPECT_TRUE(channel->drain().empty());
}

// The watcher on its own thread, as the program runs it:
// opening the editor without init.lua writes the default file, the watcher
// reports it, and the thread ends once the loop's channel is closed.
TEST(WatchConfigFile, ThreadReportsTheNewDefaultFileAndEndsWithTheLoop) {
  ConfigFolder folder;
  ScopedEnv xdg("XDG_CONFIG_HOME", folder.root().c_str());
  fs::path path = folder.init_lua();
  ASSERT_EQ(config_path(), path);

  std::mutex mutex;
  std::condition_variable changed;
  bool ready = false;
  auto channel = std::make_shared<EventChannel<ThreadMessage>>([&] {
    std::lock_guard lock(mutex);
    changed.notify_all();
  });
  WatchTiming timing;
  timing.ready = [&] {
    {
      std::lock_guard lock(mutex);
      ready = true;
    }
    changed.notify_all();
  };
  std::thread thread;
  spawn_config_watcher_with([&](std::function<void()> body) { thread = std::thread(body); },
                            EventLoopProxy(channel), timing);
  ASSERT_TRUE(thread.joinable());
  {
    // The watcher has taken its starting point once it is ready.
    std::unique_lock lock(mutex);
    ASSERT_TRUE(changed.wait_for(lock, 10s, [&] { return ready; }));
  }

  ASSERT_EQ(failure(ensure_default_config(path)), std::nullopt);
  std::deque<ThreadMessage> events;
  {
    std::unique_lock lock(mutex);
    changed.wait_for(lock, 10s, [&] {
      auto more = channel->drain();
      events.insert(events.end(), more.begin(), more.end());
      return !events.empty();
    });
  }
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.front(), ThreadMessage{ThreadMessage::ConfigChanged{}});

  // A write the watcher is told of, so its next post is attempted and fails.
  channel->close();
  write_file(path, "return {}\n");
  thread.join();
}

}  // namespace
}  // namespace tolvan
