#include "config/pending_config.h"

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "theme/warnings.h"

namespace tolvan {

struct PendingConfig::Shared {
  std::filesystem::path file;
  std::chrono::steady_clock::time_point deadline;

  std::mutex mutex;
  std::condition_variable done;
  // Set once: by the load when it ends in time, or by the first waiter that
  // finds the deadline passed. Whichever comes second is dropped.
  std::optional<ConfigLoad> load;
  std::vector<std::string> warnings;
  bool reported = false;
};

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

  LuaLimits limits;
  // Lua code stopped by its own limit unwinds in well under this, so its error
  // (with the line it was on) is what the waiters get.
  limits.deadline = shared.deadline - limit / 10;
  try {
    std::thread([shared = pending.shared_, limits] {
      ThreadWarnings collected;
      ConfigLoad load = load_config_file(shared->file, limits);
      {
        std::lock_guard lock(shared->mutex);
        if (shared->load) return;  // too late: the waiters went on without it
        shared->load = std::move(load);
        shared->warnings = collected.take();
      }
      shared->done.notify_all();
    }).detach();
  } catch (const std::system_error&) {
    std::fputs("failed to spawn thread\n", stderr);
    std::fflush(stderr);
    std::abort();
  }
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
