#pragma once
// init.lua on disk, outside the loading itself: the default file written when the
// configuration editor opens and there is none, and the watcher thread that
// notices when another program (or the editor) changes, creates or deletes it.
#include <chrono>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "app/events/thread_message.h"
#include "platform/thread_start.h"

namespace tolvan {

// The default configuration text: 32 lines, each ended by CR LF, the last one
// too. It sets the options the program would use anyway and shows the others
// commented out, so a new user sees what can be changed.
std::string_view default_init_lua();

// Makes sure init.lua exists before the editor opens it. The caller passes
// config_path()'s path (without one it shows "no config directory available"
// itself). When the file's metadata can be read, nothing is touched. Otherwise
// the missing folders are created (an error there surfaces as the write's
// error) and the default text is written with create_default_config.
// Success: the file exists now and the editor may open it. Otherwise the status
// message "could not create config: <error>" for the Git window; the editor
// then stays closed.
std::expected<void, std::string> ensure_default_config(const std::filesystem::path& path);

// The write alone: creates the folders, then creates the file exclusively and
// writes the default text. A file that is already there, even one that appeared
// after ensure_default_config looked, is left as it is and counts as success:
// a user's configuration is never replaced by the default. When the write
// fails part-way, the half-written file is removed again, so the next attempt
// starts afresh instead of opening a truncated default.
std::expected<void, std::string> create_default_config(const std::filesystem::path& path);

// How the watcher learns of changes. Where the system reports changes to a
// folder (inotify) the watcher sleeps until one comes, so an idle program never
// wakes for it; elsewhere it looks at the file every interval. The program
// sleeps one second between looks; tests pass a sleep that changes the file at
// each step, so they never wait on a clock.
struct WatchTiming {
  std::chrono::milliseconds interval{1000};
  // Empty: std::this_thread::sleep_for.
  std::function<void(std::chrono::milliseconds)> sleep;
  // Look every interval even where changes could be reported (tests).
  bool poll = false;
  // Called once the watcher has taken its starting point (and armed its
  // notification), so a test knows that a change from now on is seen.
  std::function<void()> ready;
};

// The watcher's thread body over one path: notified by watch_file_changes
// (platform/file_watch.h) of each change, posting ThreadMessage::ConfigChanged, or
// poll_file where that is unavailable or `timing.poll` asks for looks. Returns at once
// without a path, and when a post fails (the event loop has ended).
void watch_file(const std::optional<std::filesystem::path>& path, const EventLoopProxy& proxy,
                const WatchTiming& timing = {});

// Looking: takes the last-write time as the starting point, then forever:
// waits one interval and looks again; when the file appeared, disappeared or
// its last-write time differs from the last one seen, posts
// ThreadMessage::ConfigChanged and remembers the new value. Returns when a post
// fails.
void poll_file(const std::filesystem::path& path, const EventLoopProxy& proxy,
               const WatchTiming& timing = {});

// watch_file over config_path(), resolved on the calling (watcher) thread.
void watch_config_file(const EventLoopProxy& proxy, const WatchTiming& timing = {});

// Starts watch_config_file on a detached thread with `proxy` (the caller passes
// a clone of the application's event-loop proxy); the thread shares nothing
// else with the UI thread. When no thread can be created, changes on disk are
// not seen, and the window is told so through `proxy` (ThreadMessage::NoThread,
// "init.lua watcher: failed to spawn thread").
void spawn_config_watcher(EventLoopProxy proxy);

// The same with the thread creation and the timing supplied (tests).
void spawn_config_watcher_with(const ThreadStarter& start, EventLoopProxy proxy,
                               WatchTiming timing);

}  // namespace tolvan
