#pragma once
// Configuration warnings. Each is one line that begins "tolvan: " and ends in a
// line feed, written whole in one write so lines from different sources never
// interleave. They go to standard error unless a sink is installed (tests capture
// them this way). The sink is the UI thread's; a thread that loads configuration
// of its own collects its warnings with ThreadWarnings instead.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tolvan {

using WarningSink = std::function<void(std::string_view line)>;

// Writes one warning line (already holding its "tolvan: " prefix and line feed):
// to the calling thread's ThreadWarnings when it has one, else to the sink.
void write_warning(std::string_view line);

// Installs `sink` (an empty one restores standard error) and returns the previous.
WarningSink set_warning_sink(WarningSink sink);

// Collects every warning written during its lifetime instead of printing it.
class CapturedWarnings {
 public:
  CapturedWarnings();
  ~CapturedWarnings();
  CapturedWarnings(const CapturedWarnings&) = delete;
  CapturedWarnings& operator=(const CapturedWarnings&) = delete;

  const std::vector<std::string>& lines() const { return lines_; }
  // All lines joined, as standard error would have shown them.
  std::string text() const;

 private:
  std::vector<std::string> lines_;
  WarningSink previous_;
};

// Keeps every warning written on the constructing thread during its lifetime,
// for whoever takes the work's result to write them: a configuration load that
// nobody waits for any more must not print after the program went on without it.
class ThreadWarnings {
 public:
  ThreadWarnings();
  ~ThreadWarnings();
  ThreadWarnings(const ThreadWarnings&) = delete;
  ThreadWarnings& operator=(const ThreadWarnings&) = delete;

  std::vector<std::string> take() { return std::move(lines_); }

 private:
  friend void write_warning(std::string_view line);
  std::vector<std::string> lines_;
  ThreadWarnings* previous_;
};

}  // namespace tolvan
