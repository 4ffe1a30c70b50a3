// The diff pane's text: git's diff of a tracked file (any bytes, perhaps cut at
// the pane's limit), or an untracked file read from disk and shown as added
// lines; then the lines drawn from it, as the frame draws them at any scroll.
//
// Invariants: the pane shows every line of its input in order, each whole or,
// past 4,096 characters, its first 4,096 followed by the cut note, and the
// diff's cut note last when the diff was cut; a lone CR ends a line as LF and
// CR LF do, the text layer splits the text into the same lines, and the scroll
// extent counts exactly the lines drawn (the last one is drawn at the last
// scroll step, none after it). Every line is drawn escaped as all outside text
// is (so a line of at most 4,096 characters), valid UTF-8 with no line end in
// it. An untracked file is read exactly when it is valid UTF-8, and each of
// its lines is drawn as an added line.
#include <fuzzer/FuzzedDataProvider.h>
#include <stdlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/draw/drawing_helpers.h"
#include "fuzz_check.h"
#include "git/diff_lines.h"
#include "git/diff_load.h"
#include "platform/unicode.h"
#include "text/text.h"

namespace {

using namespace tolvan;
using fuzz::check;

std::filesystem::path g_file;
FontSystem* g_fonts = nullptr;

// Long lines from short inputs: pieces of bytes, each repeated.
std::string stretched_text(FuzzedDataProvider& in) {
  std::string text;
  while (in.remaining_bytes() > 0 && text.size() < 12 * 1024) {
    const std::string piece = in.ConsumeRandomLengthString(24);
    const std::size_t times = in.ConsumeBool() ? 1 : in.ConsumeIntegralInRange<std::size_t>(1, 700);
    for (std::size_t i = 0; i < times; ++i) text += piece;
  }
  return text;
}

std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t pos = 0;
  std::string_view line;
  while (next_diff_line(text, pos, line)) lines.push_back(line);
  return lines;
}

// An untracked file written to disk and read back as the pane reads it.
std::optional<std::string> read_as_untracked(const std::string& bytes) {
  std::FILE* f = std::fopen(g_file.c_str(), "wb");
  if (f == nullptr) fuzz::fail("cannot write the untracked file");
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  const UntrackedText read =
      fuzz::no_throw("read_untracked_text", [&] { return read_untracked_text(g_file); });
  check(!read.too_large, "a small file is never too large");
  check(read.text.has_value() == is_valid_utf8(bytes),
        "an untracked file is read exactly when it is valid UTF-8");
  if (read.text) check(*read.text == bytes, "an untracked file is read byte for byte");
  return read.text;
}

// The pane's lines against its input's: each whole, or cut with the note after it.
void check_pane_lines(std::string_view input, bool cut, std::string_view pane) {
  const std::vector<std::string_view> in = lines_of(input);
  const std::vector<std::string_view> out = lines_of(pane);
  check(diff_line_count(pane) == out.size(), "the line count is the lines given one by one");
  std::size_t j = 0;
  for (std::string_view line : in) {
    check(j < out.size(), "the pane shows every line of its input");
    if (count_chars(line) <= kMaxDiffLineChars) {
      check(out[j++] == line, "a line within the limit is shown whole");
    } else {
      check(out[j++] == take_chars(line, kMaxDiffLineChars),
            "a long line shows its first 4,096 characters");
      check(j < out.size() && out[j++] == kLineCutNote, "the cut note follows a cut line");
    }
  }
  if (cut) check(j < out.size() && out[j++] == kDiffCutNote, "a cut diff ends with its note");
  check(j == out.size(), "the pane adds nothing else");

  // The text layer's own split, which the drawn buffer uses, gives the same
  // lines.
  Buffer plain;
  plain.set_text(pane, Attrs{});
  const std::size_t pieces = plain.line_count();
  // An empty text is one empty line there; a text ending in a line end has an
  // empty line after it.
  const bool closed = pane.empty() || pane.back() == '\n' || pane.back() == '\r';
  check(pieces == out.size() + (closed ? 1 : 0), "the text layer counts the lines the pane counts");
  for (std::size_t i = 0; i < out.size(); ++i)
    check(plain.lines()[i].text() == out[i], "the text layer splits the lines where the pane does");
}

// What the frame draws at a scroll step: the rows in view (and a few more)
// from the line the step counts, set on the pane's buffer.
void check_drawn(std::string_view pane, std::size_t scroll_step) {
  const std::size_t n = diff_line_count(pane);
  const DiffColours colours{1, 2, 3, 4, 5};
  const std::vector<std::string_view> lines = lines_of(pane);
  check(collect_diff_lines(pane, 0, n + 3, colours).size() == n,
        "drawing from the top gives every line the scroll extent counts");
  check(collect_diff_lines(pane, n, 3, colours).empty(), "nothing is drawn past the last line");
  if (n == 0) return;

  constexpr std::size_t kRowsDrawn = 43;
  const std::size_t skip = scroll_step % n;
  const std::vector<TextSpan> drawn = collect_diff_lines(pane, skip, kRowsDrawn, colours);
  check(drawn.size() == std::min(kRowsDrawn, n - skip), "a scroll step draws the lines it counts");
  // A row is its line as every outside text is drawn: controls and invisible
  // format characters shown as escapes, tabs kept.
  std::vector<std::string> shown;
  for (std::size_t i = 0; i < drawn.size(); ++i) {
    shown.push_back(escape_for_display(lines[skip + i], {.keep_tabs = true}));
    check(drawn[i].text == shown.back() + "\n", "a drawn row is its line, escaped");
  }
  Buffer buffer(Metrics{13, 19});
  buffer.set_size(800.0f, 19.0f * kRowsDrawn);
  set_buffer_spans(buffer, *g_fonts, drawn, "JetBrains Mono");
  check(buffer.line_count() == drawn.size() + 1, "every row drawn is one line of the buffer");
  for (std::size_t i = 0; i < drawn.size(); ++i) {
    const std::string& text = buffer.lines()[i].text();
    check(is_valid_utf8(text), "a drawn line is valid UTF-8");
    check(text.find_first_of("\r\n") == std::string::npos, "a drawn line holds no line end");
    check(text == shown[i], "the buffer draws the row's text");
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char pattern[] = "/tmp/tolvan-fuzz-diff-XXXXXX";
  if (::mkdtemp(pattern) == nullptr) fuzz::fail("no scratch folder for the untracked file");
  g_file = std::filesystem::path(pattern) / "untracked.txt";
  std::atexit([] {
    std::error_code ec;
    std::filesystem::remove_all(g_file.parent_path(), ec);
  });
  static FontSystem fonts{FixedAdvance{}};
  g_fonts = &fonts;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  const bool untracked = in.ConsumeBool();
  const bool cut = !untracked && in.ConsumeBool();
  const std::size_t scroll_step = in.ConsumeIntegral<std::uint16_t>();
  const std::string bytes = stretched_text(in);

  std::string input;
  if (untracked) {
    const std::optional<std::string> text = read_as_untracked(bytes);
    if (!text) return 0;
    input = fuzz::no_throw("added_lines", [&] { return added_lines(*text); });
    const std::vector<std::string_view> file_lines = lines_of(*text);
    const std::vector<std::string_view> added = lines_of(input);
    check(added.size() == file_lines.size(), "a file's every line is one added line");
    for (std::size_t i = 0; i < added.size(); ++i) {
      check(!added[i].empty() && added[i].front() == '+' && added[i].substr(1) == file_lines[i],
            "an added line is \"+\" and the file's line");
    }
  } else {
    input = bytes;
  }

  const std::string pane =
      fuzz::no_throw("diff_pane_text", [&] { return diff_pane_text(input, cut); });
  if (is_valid_utf8(input)) check(is_valid_utf8(pane), "valid text stays valid in the pane");
  check_pane_lines(input, cut, pane);

  check_drawn(pane, scroll_step);
  return 0;
}
