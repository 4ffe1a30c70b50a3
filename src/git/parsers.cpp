/*
 * Turns git's query outputs into records using small string-view helpers: words splits at white
 * space, split_at splits at one byte, and split_lines splits at LF. Status is read from
 * NUL-separated records, with a flag that carries a rename's old path onto the entry before it.
 * Each log line is split at the unit separator into fields, and its decorations are read twice:
 * once for every ref name, and once for head and tags. Malformed input is skipped or gives zero or
 * empty fields, never an error.
 */
#include "git/parsers.h"

#include "platform/unicode.h"

namespace tolvan {
namespace {

// Runs of non-white-space characters.
std::vector<std::string_view> words(std::string_view text) {
  std::vector<std::string_view> out;
  std::size_t pos = 0;
  std::size_t word_start = std::string_view::npos;
  while (pos < text.size()) {
    const std::size_t start = pos;
    // start keeps where this character began, so a word ends just before the first white space
    // that follows it.
    const bool space = is_white_space(next_char(text, pos));
    if (space && word_start != std::string_view::npos) {
      out.push_back(text.substr(word_start, start - word_start));
      word_start = std::string_view::npos;
    } else if (!space && word_start == std::string_view::npos) {
      word_start = start;
    }
  }
  // A word that runs to the end of the text has no white space after it to close it.
  if (word_start != std::string_view::npos) out.push_back(text.substr(word_start));
  return out;
}

// Always gives at least one piece: "" gives one empty piece, and "a,,b" gives "a", "", "b".
std::vector<std::string_view> split_at(std::string_view text, char sep) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  while (true) {
    const std::size_t at = text.find(sep, start);
    if (at == std::string_view::npos) {
      out.push_back(text.substr(start));
      return out;
    }
    out.push_back(text.substr(start, at - start));
    start = at + 1;
  }
}

bool starts_with(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }
bool ends_with(std::string_view s, std::string_view p) {
  return s.size() >= p.size() && s.substr(s.size() - p.size()) == p;
}

// A leading "+" is allowed; an empty run, any other non-digit, or a value past 4294967295 gives 0.
// For example, "+12" gives 12 and "1x" gives 0.
std::uint32_t parse_count(std::string_view run) {
  if (!run.empty() && run.front() == '+') run.remove_prefix(1);
  if (run.empty()) return 0;
  std::uint64_t value = 0;
  for (char c : run) {
    if (c < '0' || c > '9') return 0;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    // The check runs after every digit, so value never exceeds 42949672959 and the 64-bit
    // arithmetic cannot wrap.
    if (value > 0xFFFFFFFFull) return 0;
  }
  return static_cast<std::uint32_t>(value);
}

}  // namespace

std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  // An empty text gives no lines, and a final LF starts no empty line: "a\n" gives only "a".
  while (start < text.size()) {
    const std::size_t lf = text.find('\n', start);
    if (lf == std::string_view::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    std::string_view line = text.substr(start, lf - start);
    // Only the one CR right before the LF is dropped, so "a\r\r\n" gives "a\r".
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    start = lf + 1;
  }
  // The last line without a line feed keeps a lone trailing CR: only CR LF is a
  // line end.
  return lines;
}

std::vector<StatusEntry> parse_status(std::string_view text) {
  std::vector<StatusEntry> entries;
  std::size_t start = 0;
  bool original_next = false;
  while (start < text.size()) {
    std::size_t nul = text.find('\0', start);
    // A missing last NUL counts as one at the end, so the final record is still read.
    if (nul == std::string_view::npos) nul = text.size();
    const std::string_view record = text.substr(start, nul - start);
    start = nul + 1;
    if (original_next) {  // the old path of a rename or copy
      original_next = false;
      // original_next is set only right after a push_back, so back() always has an entry here.
      entries.back().original_path = std::string(record);
      continue;
    }
    // "XY " and at least one byte of path.
    if (record.size() < 4) continue;
    std::size_t pos = 0;
    const char32_t x = next_char(record, pos);
    // A record is kept only when X and Y each took exactly one byte, so the path starts at byte 3,
    // after the space.
    if (pos != 1) continue;
    const char32_t y = next_char(record, pos);
    if (pos != 2) continue;
    entries.push_back({std::string(record.substr(3)), x, y, {}});
    // R or C in either column means the next NUL record is the old path, not a new entry.
    if (x == U'R' || x == U'C' || y == U'R' || y == U'C') original_next = true;
  }
  return entries;
}

std::vector<std::string> collect_decoration_names(std::string_view text) {
  std::vector<std::string> names;
  for (std::string_view item : split_at(text, ',')) {
    item = trim_white_space(item);
    // A bare HEAD names no branch or tag and is skipped.
    if (item.empty() || item == "HEAD") continue;
    // For "HEAD -> main" the name after the last arrow is kept, here "main".
    const std::size_t arrow = item.rfind(" -> ");
    if (arrow != std::string_view::npos) item = item.substr(arrow + 4);
    // Trimmed again after the arrow; then every leading "tag: " goes, so "tag: v1" gives "v1",
    // kept in the list alongside the branches.
    item = trim_white_space(item);
    while (starts_with(item, "tag: ")) item.remove_prefix(5);
    names.emplace_back(item);
  }
  return names;
}

CommitEntry parse_log_record(std::string_view line) {
  // A line with fewer fields than the format gets empty strings from field for the ones it lacks.
  const std::vector<std::string_view> fields = split_at(line, '\x1f');
  const auto field = [&](std::size_t i) {
    return i < fields.size() ? fields[i] : std::string_view();
  };
  CommitEntry c;
  c.hash = field(0);
  // Shown only, never passed back: a commit written in another encoding must
  // still draw.
  c.author = utf8_lossy(field(1));
  c.date = utf8_lossy(field(2));
  c.subject = utf8_lossy(field(3));
  const std::string_view decorations = field(4);
  for (std::string_view item : split_at(decorations, ',')) {
    item = trim_white_space(item);
    // HEAD is at this commit either detached ("HEAD") or through a branch ("HEAD -> main").
    if (item == "HEAD" || starts_with(item, "HEAD ->")) c.is_head = true;
    if (starts_with(item, "tag: ")) {
      while (starts_with(item, "tag: ")) item.remove_prefix(5);
      c.tags.emplace_back(trim_white_space(item));
    }
  }
  c.refs = collect_decoration_names(decorations);
  // The abbreviated hashes of %p, separated by spaces; a root commit gives none.
  c.parents = collect_words(field(5));
  return c;
}

std::vector<CommitEntry> parse_log(std::string_view text) {
  std::vector<CommitEntry> commits;
  // An empty line still gives a CommitEntry, with every field empty.
  for (std::string_view line : split_lines(text)) commits.push_back(parse_log_record(line));
  return commits;
}

std::vector<std::string> collect_lines(std::string_view text) {
  std::vector<std::string> out;
  for (std::string_view line : split_lines(text)) out.emplace_back(line);
  return out;
}

std::vector<std::string> collect_trimmed_lines(std::string_view text) {
  std::vector<std::string> out;
  for (std::string_view line : split_lines(text)) {
    line = trim_white_space(line);
    if (!line.empty()) out.emplace_back(line);
  }
  return out;
}

std::vector<std::string> collect_submodule_paths(std::string_view text) {
  std::vector<std::string> out;
  for (std::string_view record : split_at(text, '\0')) {
    const std::size_t lf = record.find('\n');
    // A record with no LF, such as the empty piece after the last NUL, has no value and is
    // skipped.
    if (lf == std::string_view::npos) continue;
    const std::string_view value = record.substr(lf + 1);
    if (trim_white_space(value).empty()) continue;
    out.emplace_back(value);
  }
  return out;
}

std::vector<std::string> gitlink_paths(std::string_view text) {
  std::vector<std::string> out;
  for (std::string_view record : split_at(text, '\0')) {
    const std::size_t tab = record.find('\t');
    // Only mode 160000 records count, and the path is everything after the first tab; the empty
    // piece after the last NUL has no tab.
    if (tab == std::string_view::npos || !starts_with(record, "160000 ")) continue;
    out.emplace_back(record.substr(tab + 1));
  }
  return out;
}

std::vector<std::string> collect_words(std::string_view text) {
  std::vector<std::string> out;
  for (std::string_view w : words(text)) out.emplace_back(w);
  return out;
}

std::vector<BranchRef> parse_local_branches(std::string_view text,
                                            const std::optional<std::string>& current_branch) {
  std::vector<BranchRef> out;
  for (std::string_view line : split_lines(text)) {
    // Without a NUL the whole line is the name, since substr(0, npos) takes it all, and the
    // upstream is empty.
    const std::size_t nul = line.find('\0');
    const std::string_view name = trim_white_space(line.substr(0, nul));
    if (name.empty()) continue;
    const std::string_view upstream =
        nul == std::string_view::npos ? std::string_view() : line.substr(nul + 1);
    out.push_back({std::string(name), current_branch && *current_branch == name, false,
                   std::string(trim_white_space(upstream))});
  }
  return out;
}

std::vector<BranchRef> parse_remote_branches(std::string_view text) {
  std::vector<BranchRef> out;
  for (std::string_view line : split_lines(text)) {
    line = trim_white_space(line);
    // A remote's HEAD is a pointer to one of its branches, not a branch.
    if (line.empty() || ends_with(line, "/HEAD")) continue;
    out.push_back({std::string(line), false, true});
  }
  return out;
}

std::optional<std::string> parse_optional_name(std::string_view text) {
  text = trim_white_space(text);
  if (text.empty()) return std::nullopt;
  return std::string(text);
}

AheadBehind parse_ahead_behind(std::string_view text) {
  const std::vector<std::string_view> runs = words(text);
  AheadBehind ab;
  // A missing or unreadable count stays 0: "3\t5" gives behind 3 and ahead 5, while "x" gives 0
  // for both.
  if (runs.size() > 0) ab.behind = parse_count(runs[0]);
  if (runs.size() > 1) ab.ahead = parse_count(runs[1]);
  return ab;
}

}  // namespace tolvan
