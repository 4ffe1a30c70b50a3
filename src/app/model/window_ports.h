#pragma once
// How the Git window's state reaches the outside: small interfaces, so the state
// changes (tabs, jobs, results) run in tests against recording fakes, and the
// real ones below are thin.
#include <chrono>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "git/diff_load.h"
#include "git/git_event.h"
#include "git/jobs.h"
#include "git/refresh.h"
#include "git/runner.h"
#include "git/toplevel.h"

namespace tolvan {

class Window;
class FolderPicker;
class TextField;
class FontSystem;
class SessionWriter;

using Instant = std::chrono::steady_clock::time_point;

class Clock {
 public:
  virtual ~Clock() = default;
  virtual Instant now() = 0;
};

// Starts the worker threads. Each started worker posts exactly one GitEvent to
// the sink it is given; a refresh, job or diff that gets no thread posts its
// failure there instead.
class JobStarter {
 public:
  virtual ~JobStarter() = default;
  // `known_refs`: the refs state (read_refs_state) of the history the view
  // shows; while the repository's is the same the refresh keeps that history.
  virtual void start_refresh(GitEventSink sink, std::string folder, bool all_branches,
                             std::uint64_t sequence, std::optional<std::string> known_refs) = 0;
  // A git job: its command lines in order, posted as one GitEvent::GitDone.
  virtual void start_job(GitEventSink sink, GitJob job) = 0;
  // The diff of one file (load_diff), posted as GitEvent::DiffLoaded.
  virtual void start_diff(GitEventSink sink, DiffRequest request) = 0;
  // The repository a folder being opened belongs to (find_toplevel), posted as
  // GitEvent::TopLevelFound. No git runs on the UI thread: a folder is opened
  // when the answer comes. Without a thread nothing is posted: the error.
  virtual std::expected<void, std::string> start_toplevel(GitEventSink sink,
                                                          TopLevelRequest request) = 0;
  // An answer for `folder` that needs no git run now, or none: one the start-up
  // found on its own thread before the window asked (EarlyRefreshJobs).
  virtual std::optional<TopLevel> toplevel_at_hand(std::string_view folder) {
    (void)folder;
    return std::nullopt;
  }
};

// The commit message field as the tab switch sees it: each tab keeps its own
// unsent message, so switching reads the outgoing text and puts the incoming one in.
class CommitDraft {
 public:
  virtual ~CommitDraft() = default;
  virtual std::string text() const = 0;
  virtual void set_text(std::string_view text) = 0;
  // A message given back to the user (a commit that failed): its text, with the
  // caret after its end, where the user goes on typing.
  virtual void put_back(std::string_view text) = 0;
};

class SteadyClock final : public Clock {
 public:
  Instant now() override { return std::chrono::steady_clock::now(); }
};

// Detached threads of the git backend.
class ThreadJobStarter final : public JobStarter {
 public:
  // With previews, a refresh of a history the view does not know yet shows its
  // first rows before the log query ends (git/history_preview.h).
  explicit ThreadJobStarter(HistoryPreviews previews = HistoryPreviews::No) : previews_(previews) {}
  void start_refresh(GitEventSink sink, std::string folder, bool all_branches,
                     std::uint64_t sequence, std::optional<std::string> known_refs) override;
  void start_job(GitEventSink sink, GitJob job) override;
  void start_diff(GitEventSink sink, DiffRequest request) override;
  std::expected<void, std::string> start_toplevel(GitEventSink sink,
                                                  TopLevelRequest request) override;

 private:
  HistoryPreviews previews_;
};

// The window's commit TextField; setting the text reshapes it with `fonts`.
class TextFieldDraft final : public CommitDraft {
 public:
  TextFieldDraft(TextField& field, FontSystem& fonts) : field_(field), fonts_(fonts) {}
  std::string text() const override;
  void set_text(std::string_view text) override;
  void put_back(std::string_view text) override;

 private:
  TextField& field_;
  FontSystem& fonts_;
};

// The commit draft as plain text, where there is no text field (yet).
class HeldDraft final : public CommitDraft {
 public:
  std::string text() const override { return text_; }
  void set_text(std::string_view text) override { text_ = text; }
  // Plain text has no caret: a message put back is only held.
  void put_back(std::string_view text) override { text_ = text; }

 private:
  std::string text_;
};

// The outside world of one Git window; none of them is owned here. Tabs and jobs
// need the clock, the job starter and the commit field; without a window
// nothing is redrawn, titled or stored as geometry, without a folder picker
// opening a folder reports that there is none, and without a session writer
// session.json is written on the calling thread.
struct GitWindowPorts {
  Clock* clock = nullptr;
  Window* window = nullptr;  // title, redraw, geometry
  JobStarter* jobs = nullptr;
  CommitDraft* commit_field = nullptr;
  FolderPicker* folder_picker = nullptr;
  SessionWriter* session_writer = nullptr;
};

}  // namespace tolvan
