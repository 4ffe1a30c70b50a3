// git's standard output and standard error as a finished run's one-line message
// is read from them (run_git_checked and a refused query decode both outputs
// first, invalid bytes becoming U+FFFD).
//
// Invariants: reading never throws; the message is valid UTF-8 and one line as
// drawn (no LF, no CR), and it is the line the rule of failed and finished runs
// names: on success the first non-blank line of standard output; on failure the
// first line of standard error that begins "error:" or "fatal:", else its first
// non-blank line, else the last non-blank line of standard output; empty when
// there is none. A line ends at LF, CR LF or a lone CR, and is taken whole,
// blanks and all.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "git/runner.h"
#include "platform/unicode.h"

namespace {

using namespace tolvan;
using fuzz::check;

// The lines as the status line draws a text: split at "\r\n", "\n" and "\r".
std::vector<std::string_view> drawn_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\n' && text[i] != '\r') continue;
    lines.push_back(text.substr(start, i - start));
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

bool blank(std::string_view line) { return trim_white_space(line).empty(); }

std::string first_non_blank(std::string_view text) {
  for (std::string_view line : drawn_lines(text))
    if (!blank(line)) return std::string(line);
  return {};
}

std::string last_non_blank(std::string_view text) {
  std::string found;
  for (std::string_view line : drawn_lines(text))
    if (!blank(line)) found = line;
  return found;
}

std::string expected_message(bool ok, std::string_view out, std::string_view err) {
  if (ok) return first_non_blank(out);
  for (std::string_view line : drawn_lines(err)) {
    if (line.starts_with("error:") || line.starts_with("fatal:")) return std::string(line);
  }
  if (std::string first = first_non_blank(err); !first.empty()) return first;
  return last_non_blank(out);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  const bool ok = in.ConsumeBool();
  const std::string out = utf8_lossy(in.ConsumeRandomLengthString(4096));
  const std::string err = utf8_lossy(in.ConsumeRemainingBytesAsString());

  const std::string message =
      fuzz::no_throw("outcome_message", [&] { return outcome_message(ok, out, err); });
  check(is_valid_utf8(message), "a message is valid UTF-8");
  check(message.find_first_of("\r\n") == std::string::npos, "a message is one line as drawn");
  check(message == expected_message(ok, out, err), "a message is the line the rule names");

  for (const std::string& text : {out, err}) {
    const std::string first = first_non_blank_line(text);
    const std::string last = last_non_blank_line(text);
    check(first == first_non_blank(text), "the first non-blank line is the first drawn one");
    check(last == last_non_blank(text), "the last non-blank line is the last drawn one");
    check(first.empty() == last.empty(), "a text with a non-blank line has a first and a last");
  }
  return 0;
}
