#pragma once
// session.json written on a thread of its own, so a slow or stalled disk never
// holds the window: the window hands over what to write and goes on.
//
// Every change is a SessionPatch. The thread reads the file, puts the patches
// over it and replaces it whole (save_session: a temporary file renamed over the
// old one), in the order they were given. Patches waiting for the thread are
// combined, a later key winning, so one write carries the newest state, and the
// file after the last write holds what writing each patch in turn would give.
// A patch of the window's geometry (a move or a resize) waits until the
// geometry interval has passed since the previous write began, so a drag
// writes at most every 500 ms while it goes on and once more after its last
// move; every other patch is written at once, with whatever geometry waits.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "app/session/session.h"
#include "app/session/session_merge.h"

namespace tolvan {

// The least time between two writes of a drag's geometry.
inline constexpr std::chrono::milliseconds kGeometryWriteInterval{500};

// Where a session is read from and written to: session.json at a path
// (session_storage), or a test's own.
struct SessionStorage {
  std::function<Session()> load;
  std::function<void(const Session&)> save;
};

// load_session and save_session at `path`; none reads an empty session and
// writes nothing.
SessionStorage session_storage(std::optional<std::filesystem::path> path);

class SessionWriter {
 public:
  // Starts the writing thread. Without a thread (the system gives none) every
  // patch is written on the caller's thread, as it comes.
  explicit SessionWriter(SessionStorage storage,
                         std::chrono::milliseconds geometry_interval = kGeometryWriteInterval);
  // Lets the thread end once it has written what it holds; does not wait for it
  // (finish does).
  ~SessionWriter();
  SessionWriter(const SessionWriter&) = delete;
  SessionWriter& operator=(const SessionWriter&) = delete;

  // A change to write now, after every earlier one.
  void write(SessionPatch patch);
  // A change of the window's geometry: written within the geometry interval.
  void write_geometry(SessionPatch patch);

  // The session as it will be once everything given has been written: the
  // file's, with the patches not yet written put over it.
  Session read();

  // Writes what waits at once and waits until everything given has been
  // written, at most until `deadline`; false when that passed first (the thread
  // then goes on alone, and the file is either the last whole one or the new one).
  bool finish(std::chrono::steady_clock::time_point deadline);

  // Writes made so far (tests count them).
  std::uint64_t writes();

 private:
  struct Shared;
  void hand_over(SessionPatch patch, bool at_once);
  static void run(const std::shared_ptr<Shared>& shared);  // the thread's body

  std::shared_ptr<Shared> shared_;
  bool threaded_ = false;
};

}  // namespace tolvan
