#include "app/session/session_writer.h"

#include <utility>

#include "platform/thread_start.h"

namespace tolvan {

using SteadyTime = std::chrono::steady_clock::time_point;

struct SessionWriter::Shared {
  SessionStorage storage;
  std::chrono::milliseconds interval;

  std::mutex mutex;
  std::condition_variable changed;
  std::optional<SessionPatch> waiting;   // given, not yet taken by the thread
  bool at_once = false;                  // what waits is written without the interval
  std::optional<SessionPatch> writing;   // taken by the thread, being written
  std::optional<SteadyTime> last_write;  // when the previous write began
  bool stopping = false;
  std::uint64_t writes = 0;

  // Read, patch and replace: the file keeps every key the patch does not set
  // (the other window's among them).
  void write_once(const SessionPatch& patch) {
    Session session = storage.load();
    apply_session_patch(session, patch);
    storage.save(session);
  }
};

SessionStorage session_storage(std::optional<std::filesystem::path> path) {
  return SessionStorage{[path] { return load_session(path); },
                        [path](const Session& session) { save_session(session, path); }};
}

SessionWriter::SessionWriter(SessionStorage storage, std::chrono::milliseconds geometry_interval)
    : shared_(std::make_shared<Shared>()) {
  shared_->storage = std::move(storage);
  shared_->interval = geometry_interval;
  // The thread holds the shared part: when the exit stops waiting for a write
  // stuck on a dead disk, the thread may still end that write after this is gone.
  threaded_ = spawn_detached([shared = shared_] { run(shared); }).has_value();
}

SessionWriter::~SessionWriter() {
  {
    std::lock_guard lock(shared_->mutex);
    shared_->stopping = true;
  }
  shared_->changed.notify_all();
}

void SessionWriter::write(SessionPatch patch) { hand_over(std::move(patch), true); }

void SessionWriter::write_geometry(SessionPatch patch) { hand_over(std::move(patch), false); }

void SessionWriter::hand_over(SessionPatch patch, bool at_once) {
  Shared& s = *shared_;
  if (!threaded_) {
    s.write_once(patch);
    std::lock_guard lock(s.mutex);
    ++s.writes;
    return;
  }
  {
    std::lock_guard lock(s.mutex);
    s.waiting = s.waiting ? combine_session_patches(std::move(*s.waiting), std::move(patch))
                          : std::move(patch);
    s.at_once = s.at_once || at_once;
  }
  s.changed.notify_all();
}

Session SessionWriter::read() {
  Shared& s = *shared_;
  std::optional<SessionPatch> unwritten;
  {
    std::lock_guard lock(s.mutex);
    unwritten = s.writing;
    if (s.waiting)
      unwritten =
          unwritten ? combine_session_patches(std::move(*unwritten), *s.waiting) : s.waiting;
  }
  // A write ending meanwhile only puts the same keys into the file.
  Session session = s.storage.load();
  if (unwritten) apply_session_patch(session, *unwritten);
  return session;
}

bool SessionWriter::finish(std::chrono::steady_clock::time_point deadline) {
  Shared& s = *shared_;
  std::unique_lock lock(s.mutex);
  if (s.waiting) s.at_once = true;
  s.changed.notify_all();
  return s.changed.wait_until(lock, deadline, [&] { return !s.waiting && !s.writing; });
}

std::uint64_t SessionWriter::writes() {
  std::lock_guard lock(shared_->mutex);
  return shared_->writes;
}

void SessionWriter::run(const std::shared_ptr<Shared>& shared) {
  Shared& s = *shared;
  std::unique_lock lock(s.mutex);
  for (;;) {
    s.changed.wait(lock, [&] { return s.waiting || s.stopping; });
    if (!s.waiting) return;
    // A drag's geometry waits out the interval, unless something to write at
    // once comes (it takes the geometry along) or the writer is being closed.
    if (!s.at_once && !s.stopping && s.last_write)
      s.changed.wait_until(lock, *s.last_write + s.interval,
                           [&] { return s.at_once || s.stopping; });
    s.writing = std::move(s.waiting);
    s.waiting.reset();
    s.at_once = false;
    s.last_write = std::chrono::steady_clock::now();
    const SessionPatch patch = *s.writing;
    lock.unlock();
    s.write_once(patch);
    lock.lock();
    s.writing.reset();
    ++s.writes;
    s.changed.notify_all();
  }
}

}  // namespace tolvan
