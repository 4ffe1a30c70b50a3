#pragma once
// init.lua loaded again while the program runs: after a save in the
// configuration editor and after a change on disk. Nobody waits for these
// loads. One runs at a time, on a thread of its own (PendingConfig); its end is
// reported through the function the owner gives, which brings it to the UI
// thread, where its result is applied. A load that passes its time is given up
// on: the owner applies the defaults, and the load's result is dropped when it
// ends. A load stuck inside one C call (a pattern search that backtracks for
// minutes) runs on meanwhile; a newer text waits for it, only the newest, and is
// loaded when it ends, so stuck threads never pile up.
//
// Everything but the end's report runs on the owner's thread, which also passes
// the time (its clock). Loads are numbered, so a report that is not the running
// load's is dropped; since one runs at a time and a given-up load's result is
// dropped, results are applied in the order their texts were asked for, and an
// older text never replaces a newer one.
//
// Trace marks (platform/trace.h) for tests and benchmarks: "config_load_begin"
// when a load starts, "config_load_waiting" when a text waits behind a running
// load, "config_load_expired" when a load's time is up, and, on the load's
// thread, "config_load_end" as it ends.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

#include "config/load_config.h"
#include "config/pending_config.h"

namespace tolvan {

// What the status lines say while a newer text waits behind a load stuck past
// its time, after "init.lua: ".
inline constexpr std::string_view kConfigLoadStillRunning =
    "an earlier load is still running; restart tolvan to load it now";

class ConfigReloads {
 public:
  using Instant = std::chrono::steady_clock::time_point;
  // Called on a load's thread as the load ends, with its number; the program
  // posts it to the UI thread, which then calls ended(). It must be callable
  // from any thread, and may be called after the ConfigReloads is gone.
  using EndReport = std::function<void(std::uint64_t load)>;

  // Loads of `file` (the defaults, at once, without one); each has `limit`.
  ConfigReloads(std::optional<std::filesystem::path> file, EndReport report,
                std::chrono::milliseconds limit = kConfigWaitLimit);

  // The start-up's load, before any request: while its thread still runs (the
  // start went on with the defaults at its deadline), it is the running load,
  // already past its time, and a request waits for its end like for any other.
  void adopt(const PendingConfig& startup);

  enum class Request : std::uint8_t {
    Started,    // nothing ran: a load of the file began
    Waiting,    // a load runs within its time: the file's text is loaded after it
    Stuck,      // the running load passed its time: the text waits until it ends
    Loading,    // the running load is of these very bytes: its result will do
    StuckSame,  // the running load is of these very bytes and passed its time
  };
  // A save or a change on disk asks for the file as it is now. A text that
  // waits replaces any text that waited before it; bytes equal to the running
  // load's need no load of their own and take the place of a waiting text.
  Request request(Instant now);

  // The running load numbered `load` has ended (its report, on the UI thread):
  // its result when it ended within its time, with the warnings it wrote now
  // written; none when it was given up on or is not the running load. A text
  // that waited starts loading.
  std::optional<ConfigLoad> ended(std::uint64_t load, Instant now);

  // Once `now` is past the running load's time: the defaults with the error
  // "took longer than 2 s; using defaults", and that line on standard error;
  // none before, after the first call, or with nothing running.
  std::optional<ConfigLoad> expire(Instant now);

  // When the running load's time is up; none when nothing runs or the time is
  // already up.
  std::optional<Instant> deadline() const;

  // A load's thread runs (as far as the owner has been told).
  bool running() const { return running_.has_value(); }
  // A text waits for the running load's end.
  bool waiting() const { return waiting_; }

 private:
  struct Running {
    std::uint64_t number = 0;
    PendingConfig load;
    Instant deadline{};
    bool expired = false;
  };

  void start(Instant now);
  void watch(const PendingConfig& load, std::uint64_t number) const;

  std::optional<std::filesystem::path> file_;
  EndReport report_;
  std::chrono::milliseconds limit_;
  std::optional<Running> running_;
  bool waiting_ = false;
  std::uint64_t last_number_ = 0;
};

}  // namespace tolvan
