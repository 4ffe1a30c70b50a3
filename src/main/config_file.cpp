#include "main/config_file.h"

#include <system_error>
#include <thread>
#include <utility>

#include "config/load_config.h"
#include "embedded/default_init_lua.h"
#include "platform/fd.h"
#include "platform/file_watch.h"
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
  // Notified where the system can tell; looked at where it cannot, or stops.
  const auto post = [&proxy] { return proxy.post(ThreadMessage{ThreadMessage::ConfigChanged{}}); };
  if (!timing.poll && watch_file_changes(*path, post, timing.ready)) return;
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
    if (!proxy.post(ThreadMessage{ThreadMessage::ConfigChanged{}})) return;
  }
}

void watch_config_file(const EventLoopProxy& proxy, const WatchTiming& timing) {
  watch_file(config_path(), proxy, timing);
}

namespace {

void tell_no_watcher(const EventLoopProxy& proxy, const std::expected<void, std::string>& started) {
  if (!started) {
    (void)proxy.post(
        ThreadMessage{ThreadMessage::NoThread{"init.lua watcher: " + started.error()}});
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
