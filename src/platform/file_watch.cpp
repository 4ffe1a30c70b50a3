#include "platform/file_watch.h"

#ifdef __linux__
#include <sys/inotify.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstdint>

#include "platform/fd.h"
#include "platform/whole_file.h"

namespace tolvan {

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

std::string watch_error(const std::filesystem::path& folder) {
  return "cannot watch " + folder.string() + " or a folder above it: " + errno_code().message();
}

}  // namespace

std::expected<void, std::string> watch_file_changes(const std::filesystem::path& path,
                                                    const std::function<bool()>& changed,
                                                    const std::function<void()>& ready) {
  const UniqueFd owner(::inotify_init1(IN_CLOEXEC));
  if (!owner) return std::unexpected("cannot watch for changes: " + errno_code().message());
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

  if (!arm()) return std::unexpected(watch_error(path.parent_path()));
  auto last = modification_time(path);
  if (ready) ready();
  alignas(inotify_event) char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::unexpected("the change notification failed: " + errno_code().message());
    if (n == 0) return std::unexpected("the change notification ended");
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
      if (!arm()) return std::unexpected(watch_error(path.parent_path()));
      look = true;  // the file may have come or gone with its folder
    }
    if (!content && !look) continue;
    const auto now = modification_time(path);
    if (!content && now == last) continue;
    last = now;
    if (!changed()) return {};
  }
}

#else

std::expected<void, std::string> watch_file_changes(const std::filesystem::path&,
                                                    const std::function<bool()>&,
                                                    const std::function<void()>&) {
  return std::unexpected("change notification is not available on this system");
}

#endif

}  // namespace tolvan
