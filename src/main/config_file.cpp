#include "main/config_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <thread>
#include <utility>

#include "config/load_config.h"
#include "embedded/default_init_lua.h"

namespace tolvan {

namespace {

std::string create_error(int error) {
  return "could not create config: " + std::generic_category().message(error);
}

// Writes all of `bytes`, retrying short writes and interruptions; 0 or errno.
int write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

}  // namespace

std::string_view default_init_lua() {
  auto bytes = embedded::default_init_lua();
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

std::optional<std::string> ensure_default_config(const std::filesystem::path& path) {
  std::error_code ec;
  auto status = std::filesystem::status(path, ec);
  if (!ec && std::filesystem::exists(status)) return std::nullopt;  // never touched
  return create_default_config(path);
}

std::optional<std::string> create_default_config(const std::filesystem::path& path) {
  // A folder that cannot be made shows up as the error of the file's creation.
  std::error_code ignored;
  std::filesystem::create_directories(path.parent_path(), ignored);

  // O_EXCL: a file that exists by now, however it got there, is the user's.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) {
    if (errno == EEXIST) return std::nullopt;
    return create_error(errno);
  }
  int error = write_all(fd, default_init_lua());
  if (::close(fd) != 0 && error == 0 && errno != EINTR) error = errno;
  if (error != 0) {
    // The file is ours and incomplete; left behind it would pass for a
    // configuration and never be completed.
    ::unlink(path.c_str());
    return create_error(error);
  }
  return std::nullopt;
}

std::optional<std::filesystem::file_time_type> watched_mtime(const std::filesystem::path& path) {
  std::error_code ec;
  auto time = std::filesystem::last_write_time(path, ec);
  if (ec) return std::nullopt;
  return time;
}

void watch_file(const std::optional<std::filesystem::path>& path, const EventLoopProxy& proxy,
                const WatchTiming& timing) {
  if (!path) return;
  auto last = watched_mtime(*path);
  for (;;) {
    if (timing.sleep)
      timing.sleep(timing.interval);
    else
      std::this_thread::sleep_for(timing.interval);
    auto now = watched_mtime(*path);
    // Appearing, disappearing and a different time (also an older one, as
    // when a file is restored from a backup) are all changes.
    if (now == last) continue;
    last = now;
    if (!proxy.post(UserEvent{UserEvent::ConfigChanged{}})) return;
  }
}

void watch_config_file(const EventLoopProxy& proxy, const WatchTiming& timing) {
  watch_file(config_path(), proxy, timing);
}

void spawn_config_watcher(EventLoopProxy proxy) {
  spawn_detached([proxy = std::move(proxy)] { watch_config_file(proxy); });
}

void spawn_config_watcher_with(const ThreadStarter& start, EventLoopProxy proxy,
                               WatchTiming timing) {
  spawn_detached_with(start, [proxy = std::move(proxy), timing = std::move(timing)] {
    watch_config_file(proxy, timing);
  });
}

}  // namespace tolvan
