#pragma once
// How the Git window's state reaches the outside: small interfaces, so the state
// changes (tabs, jobs, results) run in tests against recording fakes, and the
// real ones below are thin.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "git/diff_load.h"
#include "git/git_event.h"
#include "git/jobs.h"
#include "git/runner.h"

namespace tolvan {

class Window;
class FolderPicker;
class TextField;
class FontSystem;

using Instant = std::chrono::steady_clock::time_point;

class Clock {
 public:
  virtual ~Clock() = default;
  virtual Instant now() = 0;
};

// Starts the worker threads. Each started worker posts exactly one GitEvent to
// the sink it is given.
class JobStarter {
 public:
  virtual ~JobStarter() = default;
  virtual void start_refresh(GitEventSink sink, std::string folder, bool all_branches,
                             std::uint64_t sequence) = 0;
  virtual void start_command(GitEventSink sink, CommandLine line, std::string folder,
                             std::uint64_t job_id) = 0;
  virtual void start_commands(GitEventSink sink, std::vector<CommandLine> lines, std::string folder,
                              std::uint64_t job_id) = 0;
  // The diff of one file (load_diff), posted as GitEvent::DiffLoaded.
  virtual void start_diff(GitEventSink sink, DiffRequest request) = 0;
};

// The repository's top folder containing a folder: none outside any work tree,
// and none with `timed_out` when git did not answer in time.
struct TopLevel {
  std::optional<std::string> folder;
  bool timed_out = false;
};

// The git run the UI thread waits for (opening a folder asks for its top folder).
// It has a time limit, so a hung git cannot freeze the window. A file's diff is
// never waited for: it runs on a worker (JobStarter::start_diff).
class SyncGit {
 public:
  virtual ~SyncGit() = default;
  virtual TopLevel toplevel(std::string_view folder) = 0;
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
  void start_refresh(GitEventSink sink, std::string folder, bool all_branches,
                     std::uint64_t sequence) override;
  void start_command(GitEventSink sink, CommandLine line, std::string folder,
                     std::uint64_t job_id) override;
  void start_commands(GitEventSink sink, std::vector<CommandLine> lines, std::string folder,
                      std::uint64_t job_id) override;
  void start_diff(GitEventSink sink, DiffRequest request) override;
};

// git run as a child process on the calling thread, for at most kSyncGitTimeLimit.
class ProcessGit final : public SyncGit {
 public:
  explicit ProcessGit(PathStyle style = kHostPathStyle) : style_(style) {}
  TopLevel toplevel(std::string_view folder) override;

 private:
  PathStyle style_;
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
// need the clock, the job starter, git and the commit field; without a window
// nothing is redrawn, titled or stored as geometry, and without a folder picker
// opening a folder reports that there is none.
struct GitWindowPorts {
  Clock* clock = nullptr;
  Window* window = nullptr;  // title, redraw, geometry
  JobStarter* jobs = nullptr;
  SyncGit* git = nullptr;
  CommitDraft* commit_field = nullptr;
  FolderPicker* folder_picker = nullptr;
};

}  // namespace tolvan
