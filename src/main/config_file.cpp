#include "main/config_file.h"

#ifdef __linux__
#include <sys/inotify.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstdint>
#include <system_error>
#include <thread>
#include <utility>

#include "config/load_config.h"
#include "embedded/default_init_lua.h"
#include "platform/fd.h"
#include "platform/whole_file.h"

namespace tolvan {

namespace {

std::string create_error(const std::error_code& error) {
  return "could not create config: " + error.message();
}

}  // namespace

std::string_view default_init_lua() {
  auto bytes = embedded::default_init_lua();
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

std::expected<void, std::string> ensure_default_config(const std::filesystem::path& path) {
  std::error_code ec;
  auto status = std::filesystem::status(path, ec);
  if (!ec && std::filesystem::exists(status)) return {};  // never touched
  return create_default_config(path);
}

std::expected<void, std::string> create_default_config(const std::filesystem::path& path) {
  // A folder that cannot be made shows up as the error of the file's creation.
  std::error_code ignored;
  std::filesystem::create_directories(path.parent_path(), ignored);

  // A file that exists by now, however it got there, is the user's.
  // A half-written file is removed again: left behind it would pass for a
  // configuration and never be completed.
  if (const std::error_code error = create_new_file(path, default_init_lua());
      error && error != std::errc::file_exists) {
    return std::unexpected(create_error(error));
  }
  return {};
}

void watch_file(const std::optional<std::filesystem::path>& path, const EventLoopProxy& proxy,
                const WatchTiming& timing) {
  if (!path) return;
  if (!timing.poll && watch_file_changes(*path, proxy, timing.ready)) return;
  poll_file(*path, proxy, timing);
}

void poll_file(const std::filesystem::path& path, const EventLoopProxy& proxy,
               const WatchTiming& timing) {
  auto last = modification_time(path);
  if (timing.ready) timing.ready();
  for (;;) {
    if (timing.sleep)
      timing.sleep(timing.interval);
    else
      std::this_thread::sleep_for(timing.interval);
    auto now = modification_time(path);
    // Appearing, disappearing and a different time (also an older one, as
    // when a file is restored from a backup) are all changes.
    if (now == last) continue;
    last = now;
    if (!proxy.post(UserEvent{UserEvent::ConfigChanged{}})) return;
  }
}

#ifdef __linux__

namespace {

// What is reported about the file inside its folder, and about a folder above
// it while its own folder is missing (something created or renamed there may
// be the missing folder).
constexpr std::uint32_t kFileEvents = IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_CREATE |
                                      IN_DELETE | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF;
constexpr std::uint32_t kAncestorEvents = IN_CREATE | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF;
constexpr std::uint32_t kContentEvents =
    IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_CREATE | IN_DELETE;

}  // namespace

bool watch_file_changes(const std::filesystem::path& path, const EventLoopProxy& proxy,
                        const std::function<void()>& ready) {
  const UniqueFd owner(::inotify_init1(IN_CLOEXEC));
  if (!owner) return false;
  const int fd = owner.get();
  const std::filesystem::path folder = path.parent_path();
  const std::string name = path.filename().string();

  int watch = -1;
  bool on_folder = false;
  // Watches the file's folder, or the nearest folder above it that exists.
  const auto arm = [&]() -> bool {
    if (watch >= 0) ::inotify_rm_watch(fd, watch);  // may be gone already
    for (std::filesystem::path target = folder;; target = target.parent_path()) {
      on_folder = target == folder;
      watch = ::inotify_add_watch(fd, target.c_str(),
                                  (on_folder ? kFileEvents : kAncestorEvents) | IN_ONLYDIR);
      if (watch >= 0) return true;
      if (errno != ENOENT && errno != ENOTDIR) return false;
      if (target == target.parent_path() || target.parent_path().empty()) return false;
    }
  };

  if (!arm()) return false;
  auto last = modification_time(path);
  if (ready) ready();
  alignas(inotify_event) char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bool content = false;  // written, renamed, created or deleted
    bool look = false;     // metadata changed, or the watch moved: compare times
    bool rearm = false;
    for (ssize_t at = 0; at < n;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      if (event->mask & IN_Q_OVERFLOW) look = true;  // events were lost
      if (event->wd != watch) continue;              // of a watch already replaced
      if (event->mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF) || !on_folder) {
        rearm = true;
        continue;
      }
      if (event->len == 0 || name != event->name) continue;
      if (event->mask & kContentEvents) content = true;
      if (event->mask & IN_ATTRIB) look = true;
    }
    if (rearm) {
      if (!arm()) return false;
      look = true;  // the file may have come or gone with its folder
    }
    if (!content && !look) continue;
    const auto now = modification_time(path);
    if (!content && now == last) continue;
    last = now;
    if (!proxy.post(UserEvent{UserEvent::ConfigChanged{}})) return true;
  }
}

#else

bool watch_file_changes(const std::filesystem::path&, const EventLoopProxy&,
                        const std::function<void()>&) {
  return false;
}

#endif

void watch_config_file(const EventLoopProxy& proxy, const WatchTiming& timing) {
  watch_file(config_path(), proxy, timing);
}

namespace {

void tell_no_watcher(const EventLoopProxy& proxy, const std::expected<void, std::string>& started) {
  if (!started) {
    (void)proxy.post(UserEvent{UserEvent::NoThread{"init.lua watcher: " + started.error()}});
  }
}

}  // namespace

void spawn_config_watcher(EventLoopProxy proxy) {
  tell_no_watcher(proxy, spawn_detached([proxy] { watch_config_file(proxy); }));
}

void spawn_config_watcher_with(const ThreadStarter& start, EventLoopProxy proxy,
                               WatchTiming timing) {
  tell_no_watcher(proxy, spawn_detached_with(start, [proxy, timing = std::move(timing)] {
                    watch_config_file(proxy, timing);
                  }));
}

}  // namespace tolvan
