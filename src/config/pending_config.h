#pragma once
// init.lua loaded on a thread of its own. Its Lua code is stopped by its time
// limit, but one C call inside it (a pattern search that backtracks for minutes,
// os.execute, io.popen, io.read) cannot be interrupted from outside. So nobody
// waits for a load past its deadline: the waiters go on with the defaults, and
// the load runs on by itself until its call returns, when the time limit ends
// its Lua code at once and its result is dropped. The load's thread owns its Lua
// state and shares only a record of its own with the waiters, so it may outlive
// whoever started it, and the program's main function too.
//
// A command that an abandoned load started (os.execute, io.popen) is left to run
// to its end: it is the user's own command, it may be halfway through changing
// something, and its end is what ends the load.
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "config/load_config.h"

namespace tolvan {

// How long whoever needs the configuration waits for it, counted from the start
// of the load.
inline constexpr std::chrono::milliseconds kConfigWaitLimit{2000};

class PendingConfig {
 public:
  // Reads `file` and loads what it read (load_config_text) on a detached thread
  // named "init.lua load"; waiting for it ends `limit` from now, and its Lua
  // code is stopped a little before that, so a runaway loop still reports the
  // line it was on. Without a file the defaults are there at once; so they are
  // when no thread can be started, with the error "failed to spawn thread;
  // using defaults" (and its warning line).
  // Nothing here keeps loads from piling up: the program starts one at start-up
  // and the rest through ConfigReloads, which runs one at a time.
  static PendingConfig start(std::optional<std::filesystem::path> file,
                             std::chrono::milliseconds limit = kConfigWaitLimit);

  // Waits until the load is done or its deadline has passed, whichever comes
  // first; any thread may wait. Every call answers the same: the load, or, once
  // the deadline came first, the defaults with `timed_out` set and the error
  // kConfigTookTooLong. (The start-up's early refresh and its window must agree
  // on one configuration, even when the load ends between their waits.)
  ConfigLoad wait() const;

  // wait(); the first call of this writes, on the calling thread, the warnings
  // the load wrote, or for a load that ran out of time
  // "tolvan: config error in <path>: took longer than 2 s; using defaults".
  ConfigLoad wait_and_report() const;

  // Whether the load's thread still runs (false when there never was one).
  bool running() const;

  // Calls `ended` once the load's thread has ended and its result is in (so a
  // wait then returns at once), on that thread; or at once, on the calling
  // thread, when it already has. Only the last function given is called.
  void when_ended(std::function<void()> ended) const;

  // The bytes the load runs, read as it started: none when the file could not
  // be read.
  const std::optional<std::string>& text() const;

  // What the load's thread shares with the waiters (opaque).
  struct Shared;

 private:
  std::shared_ptr<Shared> shared_;
};

}  // namespace tolvan
