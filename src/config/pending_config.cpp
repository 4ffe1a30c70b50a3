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
  // The file's bytes when the load started, written before the thread starts
  // and never after: a request for the same bytes needs no load of its own.
  std::optional<std::string> text;
  std::chrono::steady_clock::time_point deadline;

  std::mutex mutex;
  std::condition_variable done;
  // Set once: by the load when it ends, or by the first waiter that finds the
  // deadline passed before that. Whichever comes second is dropped.
  std::optional<ConfigLoad> load;
  std::vector<std::string> warnings;
  bool reported = false;
  bool running = true;          // the load's thread has not ended
  std::function<void()> ended;  // called on the load's thread as it ends
};

PendingConfig PendingConfig::start(std::optional<std::filesystem::path> file,
                                   std::chrono::milliseconds limit) {
  PendingConfig pending;
  pending.shared_ = std::make_shared<Shared>();
  Shared& shared = *pending.shared_;
  shared.deadline = std::chrono::steady_clock::now() + limit;
  if (!file) {
    shared.load = ConfigLoad{};
    shared.running = false;
    return pending;
  }
  std::error_code ec;
  shared.file = std::filesystem::absolute(*file, ec);
  if (ec) shared.file = std::move(*file);
  if (FileRead read = read_regular_file(shared.file); read.status == FileReadStatus::Ok)
    shared.text = std::move(read.bytes);

  LuaLimits limits;
  // Lua code stopped by its own limit unwinds in well under this, so its error
  // (with the line it was on) is what the waiters get.
  limits.deadline = shared.deadline - limit / 10;
  std::expected<void, std::string> started = spawn_detached([shared = pending.shared_, limits] {
    name_this_thread("init.lua load");
    ThreadWarnings collected;
    ConfigLoad load = load_config_text(shared->file, shared->text, limits);
    std::function<void()> ended;
    {
      std::lock_guard lock(shared->mutex);
      shared->running = false;
      ended = std::move(shared->ended);
      // Too late when the waiters went on without it: its result is dropped.
      if (!shared->load) {
        shared->load = std::move(load);
        shared->warnings = collected.take();
      }
    }
    shared->done.notify_all();
    if (ended) ended();
  });
  if (!started) {
    // No load can run: the defaults, told like any load that fell back to them.
    const std::string error = started.error() + "; using defaults";
    shared.load = ConfigLoad{Config::defaults(), error};
    shared.warnings = {config_error_line(shared.file, error)};
    shared.running = false;
  }
  return pending;
}

ConfigLoad PendingConfig::wait() const {
  Shared& s = *shared_;
  std::unique_lock lock(s.mutex);
  s.done.wait_until(lock, s.deadline, [&] { return s.load.has_value(); });
  if (!s.load) {
    s.load = config_took_too_long();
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

bool PendingConfig::running() const {
  std::lock_guard lock(shared_->mutex);
  return shared_->running;
}

void PendingConfig::when_ended(std::function<void()> ended) const {
  {
    std::lock_guard lock(shared_->mutex);
    if (shared_->running) {
      shared_->ended = std::move(ended);
      return;
    }
  }
  ended();
}

const std::optional<std::string>& PendingConfig::text() const { return shared_->text; }

}  // namespace tolvan
