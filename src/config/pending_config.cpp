#include "config/pending_config.h"

#include <condition_variable>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/thread_start.h"
#include "platform/whole_file.h"
#include "theme/warnings.h"

namespace tolvan {

struct PendingConfig::Shared {
  std::filesystem::path file;
  // The file's bytes when the load started: a later load of the same bytes
  // would only get stuck in the same place.
  std::optional<std::string> text;
  std::chrono::steady_clock::time_point deadline;

  std::mutex mutex;
  std::condition_variable done;
  // Set once: by the load when it ends in time, or by the first waiter that
  // finds the deadline passed. Whichever comes second is dropped.
  std::optional<ConfigLoad> load;
  std::vector<std::string> warnings;
  bool reported = false;
  bool running = true;  // the load's thread has not ended
};

namespace {

// The latest load started, so that the next one of the same bytes can see
// whether it is still stuck. Only starting a load looks at it, never the load's
// own thread, which may outlive every static object.
std::mutex latest_mutex;
std::weak_ptr<PendingConfig::Shared> latest;

}  // namespace

PendingConfig PendingConfig::start(std::optional<std::filesystem::path> file,
                                   std::chrono::milliseconds limit) {
  PendingConfig pending;
  pending.shared_ = std::make_shared<Shared>();
  Shared& shared = *pending.shared_;
  shared.deadline = std::chrono::steady_clock::now() + limit;
  if (!file) {
    shared.load = ConfigLoad{};
    return pending;
  }
  std::error_code ec;
  shared.file = std::filesystem::absolute(*file, ec);
  if (ec) shared.file = std::move(*file);
  if (FileRead read = read_regular_file(shared.file); read.status == FileReadStatus::Ok)
    shared.text = std::move(read.bytes);

  // The same file, unchanged, while its last load is still stuck past its time
  // (the watcher reporting the save that was just applied, or another save of
  // the same text): that answer again at once, instead of a second wait and a
  // second stuck thread.
  {
    std::lock_guard registry(latest_mutex);
    if (const std::shared_ptr<Shared> previous = latest.lock()) {
      std::lock_guard lock(previous->mutex);
      if (previous->running && previous->load && previous->load->timed_out &&
          previous->file == shared.file && previous->text && previous->text == shared.text) {
        shared.load = *previous->load;
        shared.warnings = {config_error_line(shared.file, kConfigTookTooLong)};
        return pending;
      }
    }
    latest = pending.shared_;
  }

  LuaLimits limits;
  // Lua code stopped by its own limit unwinds in well under this, so its error
  // (with the line it was on) is what the waiters get.
  limits.deadline = shared.deadline - limit / 10;
  spawn_detached(
      [shared = pending.shared_, limits] {
        ThreadWarnings collected;
        ConfigLoad load = load_config_file(shared->file, limits);
        {
          std::lock_guard lock(shared->mutex);
          shared->running = false;
          if (shared->load) return;  // too late: the waiters went on without it
          shared->load = std::move(load);
          shared->warnings = collected.take();
        }
        shared->done.notify_all();
      },
      ThreadFailure::EndProgram);
  return pending;
}

ConfigLoad PendingConfig::wait() const {
  Shared& s = *shared_;
  std::unique_lock lock(s.mutex);
  s.done.wait_until(lock, s.deadline, [&] { return s.load.has_value(); });
  if (!s.load) {
    s.load = ConfigLoad{Config::defaults(), std::string(kConfigTookTooLong), true};
    s.warnings = {config_error_line(s.file, kConfigTookTooLong)};
  }
  return *s.load;
}

ConfigLoad PendingConfig::wait_and_report() const {
  ConfigLoad load = wait();
  std::vector<std::string> lines;
  {
    std::lock_guard lock(shared_->mutex);
    if (!std::exchange(shared_->reported, true)) lines = std::move(shared_->warnings);
  }
  for (const std::string& line : lines) write_warning(line);
  return load;
}

}  // namespace tolvan
