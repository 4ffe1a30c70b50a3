/*
 * Keeps at most one init.lua load running, numbered from last_number_, plus one flag for a newer
 * text that waits behind it. request starts a load when none runs; otherwise it compares the
 * file's current bytes with the running load's text to decide whether a newer load must wait. Each
 * load reports its end through watch with its number, and ended accepts only the running number,
 * keeps the result unless expire marked the load, and then starts the waiting text. An adopted
 * start-up load has a zero Instant deadline and is already expired, so deadline and expire ignore
 * it.
 */
#include "config/config_reloads.h"

#include <string>
#include <system_error>
#include <utility>

#include "platform/trace.h"
#include "platform/whole_file.h"
#include "theme/warnings.h"

namespace tolvan {

ConfigReloads::ConfigReloads(std::optional<std::filesystem::path> file, EndReport report,
                             std::chrono::milliseconds limit)
    : report_(std::move(report)), limit_(limit) {
  if (file) {
    // As the load names it in its messages, wherever the program runs from.
    std::error_code ec;
    file_ = std::filesystem::absolute(*file, ec);
    if (ec) file_ = std::move(file);
  }
}

void ConfigReloads::watch(const PendingConfig& load, std::uint64_t number) const {
  // The lambda captures a copy of report_ and the number, not this, so a report that arrives after
  // the ConfigReloads is gone still has a function to call.
  load.when_ended([report = report_, number] {
    trace_mark("config_load_end");
    report(number);
  });
}

void ConfigReloads::adopt(const PendingConfig& startup) {
  if (running_ || !startup.running()) return;
  // Marked expired from the start: deadline() gives none for it, expire() does nothing, and
  // ended() drops its result but still starts any text that waited.
  running_ = Running{++last_number_, startup, Instant{}, true};
  watch(startup, running_->number);
}

void ConfigReloads::start(Instant now) {
  trace_mark("config_load_begin");
  running_ = Running{++last_number_, PendingConfig::start(file_, limit_), now + limit_, false};
  watch(running_->load, running_->number);
}

ConfigReloads::Request ConfigReloads::request(Instant now) {
  if (!running_) {
    start(now);
    return Request::Started;
  }
  std::optional<std::string> text;
  // A file that cannot be read as a regular file leaves text empty, and the empty text is compared
  // like any other.
  if (file_) {
    if (FileRead read = read_regular_file(*file_); read.status == FileReadStatus::Ok)
      text = std::move(read.bytes);
  }
  if (text == running_->load.text()) {
    // The newest text is the one loading; whatever waited is older.
    waiting_ = false;
    return running_->expired ? Request::StuckSame : Request::Loading;
  }
  waiting_ = true;
  trace_mark("config_load_waiting");
  return running_->expired ? Request::Stuck : Request::Waiting;
}

std::optional<ConfigLoad> ConfigReloads::ended(std::uint64_t load, Instant now) {
  if (!running_ || running_->number != load) return std::nullopt;
  // The load is moved out and running_ is cleared before start() can put a new load into running_.
  const Running done = std::move(*running_);
  running_.reset();
  std::optional<ConfigLoad> result;
  // Its thread has ended, so its result is in and this does not wait.
  if (!done.expired) result = done.load.wait_and_report();
  if (std::exchange(waiting_, false)) start(now);
  return result;
}

std::optional<ConfigLoad> ConfigReloads::expire(Instant now) {
  if (!running_ || running_->expired || now < running_->deadline) return std::nullopt;
  // Set before returning, so only the first call past the deadline returns the defaults and writes
  // the warning.
  running_->expired = true;
  trace_mark("config_load_expired");
  if (file_) write_warning(config_error_line(*file_, kConfigTookTooLong));
  return config_took_too_long();
}

std::optional<ConfigReloads::Instant> ConfigReloads::deadline() const {
  if (!running_ || running_->expired) return std::nullopt;
  return running_->deadline;
}

}  // namespace tolvan
