#pragma once
// Configuration warnings. Each is one line that begins "tolvan: " and ends in a
// line feed, written whole in one write so lines from different sources never
// interleave. They go to standard error unless a sink is installed (tests capture
// them this way). UI thread only.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tolvan {

using WarningSink = std::function<void(std::string_view line)>;

// Writes one warning line (already holding its "tolvan: " prefix and line feed).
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

}  // namespace tolvan
