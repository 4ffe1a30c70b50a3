#include "app/session/session.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <system_error>
#include <utility>

#include "platform/app_data.h"
#include "platform/numeric.h"
#include "platform/unicode.h"
#include "platform/whole_file.h"

namespace tolvan {
namespace {

namespace fs = std::filesystem;

// ---------------------------------------------------------------- numbers

// Out-of-range doubles saturate instead of becoming infinite (or undefined, as
// a plain conversion would be).
float saturate_to_float(double v) {
  constexpr double kMax = std::numeric_limits<float>::max();
  if (v > kMax) return std::numeric_limits<float>::max();
  if (v < -kMax) return -std::numeric_limits<float>::max();
  return static_cast<float>(v);
}

// The shortest decimal digits that read back as the same float, laid out as a
// person writes numbers: plain decimals from 1e-6 up to 13 integer digits, a
// whole number keeping ".0", and exponent form ("1e20", "1.5e-7") beyond.
// Our own rather than nlohmann's: it prints doubles, so a float widened to one
// reads 150.10000610351563 where the float is 150.1, and its exponent form
// ("1e+20", "1.5e-07") and plain range differ from the file's.
std::string format_float(float v) {
  if (v == 0) return std::signbit(v) ? "-0.0" : "0.0";
  char buf[64];
  const auto result = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
  std::string_view sci(buf, static_cast<std::size_t>(result.ptr - buf));  // "-1.234e+33"
  std::string out;
  if (sci.front() == '-') {
    out += '-';
    sci.remove_prefix(1);
  }
  const std::size_t e = sci.find('e');
  std::string digits;
  for (char c : sci.substr(0, e)) {
    if (c != '.') digits += c;
  }
  std::string_view exp_text = sci.substr(e + 1);
  if (!exp_text.empty() && exp_text.front() == '+') exp_text.remove_prefix(1);
  int exp10 = 0;
  std::from_chars(exp_text.data(), exp_text.data() + exp_text.size(), exp10);

  const int length = static_cast<int>(digits.size());
  const int kk = exp10 + 1;  // 10^(kk-1) <= |v| < 10^kk
  const int k = kk - length;
  if (k >= 0 && kk <= 13) {
    out += digits;
    out.append(static_cast<std::size_t>(k), '0');
    out += ".0";
  } else if (kk > 0 && kk <= 13) {
    out += digits.substr(0, static_cast<std::size_t>(kk));
    out += '.';
    out += digits.substr(static_cast<std::size_t>(kk));
  } else if (kk > -6 && kk <= 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-kk), '0');
    out += digits;
  } else {
    out += digits[0];
    if (length > 1) {
      out += '.';
      out += digits.substr(1);
    }
    out += 'e';
    out += std::to_string(kk - 1);
  }
  return out;
}

// ---------------------------------------------------------------- reading

// A parsed JSON value, kept only as deep as a session can be: the root, its
// members, and their elements. Containers below that are never valid where the
// session reads them, so they are recorded as Deep without their contents; this
// keeps the tree (and its destruction) shallow whatever the file's nesting.
struct Node {
  enum class Kind { Null, Bool, Int, Uint, Float, String, Array, Object, Deep };
  Kind kind = Kind::Null;
  bool boolean = false;
  std::int64_t integer = 0;
  std::uint64_t unsigned_integer = 0;
  double floating = 0;
  std::string text;
  std::vector<std::string> keys;  // object keys, parallel to items, repeats kept
  std::vector<Node> items;        // array elements or object values
};

class TreeBuilder {
 public:
  using json = nlohmann::json;

  Node root;

  bool null() { return value(Node{}); }
  bool boolean(bool v) {
    Node n;
    n.kind = Node::Kind::Bool;
    n.boolean = v;
    return value(std::move(n));
  }
  bool number_integer(json::number_integer_t v) {
    Node n;
    n.kind = Node::Kind::Int;
    n.integer = v;
    return value(std::move(n));
  }
  bool number_unsigned(json::number_unsigned_t v) {
    Node n;
    n.kind = Node::Kind::Uint;
    n.unsigned_integer = v;
    return value(std::move(n));
  }
  bool number_float(json::number_float_t v, const json::string_t& token) {
    Node n;
    n.kind = Node::Kind::Float;
    n.floating = v;
    n.text = token;  // the number as written, for reading it straight into a float
    return value(std::move(n));
  }
  bool string(json::string_t& v) {
    Node n;
    n.kind = Node::Kind::String;
    n.text = std::move(v);
    return value(std::move(n));
  }
  bool binary(json::binary_t&) { return false; }
  bool start_object(std::size_t) { return open(Node::Kind::Object); }
  bool start_array(std::size_t) { return open(Node::Kind::Array); }
  bool end_object() { return close(); }
  bool end_array() { return close(); }
  bool key(json::string_t& k) {
    if (skip_depth_ == 0) pending_key_ = std::move(k);
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) {
    return false;
  }

 private:
  // Containers opened at this many stored levels are kept as Deep only. The
  // deepest a session reads is a folder record inside the tabs of an array root.
  static constexpr std::size_t kMaxStoredLevels = 3;

  bool value(Node n) {
    add(std::move(n));
    return true;
  }

  Node* add(Node n) {
    if (skip_depth_ > 0) return &root;  // inside a skipped container
    if (open_.empty()) {
      root = std::move(n);
      return &root;
    }
    Node* parent = open_.back();
    if (parent->kind == Node::Kind::Object) parent->keys.push_back(std::move(pending_key_));
    parent->items.push_back(std::move(n));
    return &parent->items.back();
  }

  bool open(Node::Kind kind) {
    if (skip_depth_ > 0) {
      ++skip_depth_;
      return true;
    }
    Node n;
    if (open_.size() >= kMaxStoredLevels) {
      n.kind = Node::Kind::Deep;
      add(std::move(n));
      skip_depth_ = 1;
      return true;
    }
    n.kind = kind;
    open_.push_back(add(std::move(n)));
    return true;
  }

  bool close() {
    if (skip_depth_ > 0) {
      --skip_depth_;
    } else {
      open_.pop_back();
    }
    return true;
  }

  std::vector<Node*> open_;
  std::size_t skip_depth_ = 0;
  std::string pending_key_;
};

using Kind = Node::Kind;

// What reading one field found. A value of the wrong type or shape is Dropped:
// the field keeps its default and the rest of the file still counts. A key
// given twice is Repeated: which of the two the user meant cannot be told, so
// the file counts as empty, as it always has.
enum class FieldRead { Taken, Dropped, Repeated };

// Any JSON number as an integer of the field's type: integers clamped to the
// type's range, floats through saturating_cast (truncated, saturated), so a
// damaged number lands at the nearest value the field can hold.
template <typename Int>
std::optional<Int> read_integer(const Node& n) {
  using limits = std::numeric_limits<Int>;
  const auto clamp = [](auto v) {
    if (std::cmp_less(v, limits::min())) return limits::min();
    if (std::cmp_greater(v, limits::max())) return limits::max();
    return static_cast<Int>(v);
  };
  switch (n.kind) {
    case Kind::Int:
      return clamp(n.integer);
    case Kind::Uint:
      return clamp(n.unsigned_integer);
    case Kind::Float:
      return saturating_cast<Int>(n.floating);
    default:
      return std::nullopt;
  }
}

bool read_float(const Node& n, float& out) {
  switch (n.kind) {
    case Kind::Int:
      out = static_cast<float>(n.integer);
      return true;
    case Kind::Uint:
      out = static_cast<float>(n.unsigned_integer);
      return true;
    case Kind::Float: {
      // Straight from the text: going through the double would round twice, and
      // a few shortest float texts would then read back as the neighbouring float.
      // Out of range (or a token the parser wrote with a locale's decimal comma),
      // the double serves, saturated.
      const char* first = n.text.data();
      const char* last = first + n.text.size();
      const auto [end, ec] = std::from_chars(first, last, out);
      if (ec != std::errc{} || end != last) out = saturate_to_float(n.floating);
      return true;
    }
    default:
      return false;
  }
}

FieldRead read_window_state(const Node& n, std::optional<WindowState>& out) {
  if (n.kind == Kind::Null) {
    out.reset();
    return FieldRead::Taken;
  }
  std::optional<std::int32_t> x, y;
  std::optional<std::uint32_t> w, h;
  if (n.kind == Kind::Array) {
    if (n.items.size() != 4) return FieldRead::Dropped;
    x = read_integer<std::int32_t>(n.items[0]);
    y = read_integer<std::int32_t>(n.items[1]);
    w = read_integer<std::uint32_t>(n.items[2]);
    h = read_integer<std::uint32_t>(n.items[3]);
  } else if (n.kind == Kind::Object) {
    // Every member is looked at, so a repeated key is caught even after a bad value.
    bool seen[4] = {};
    bool bad = false;
    for (std::size_t i = 0; i < n.items.size(); ++i) {
      const std::string& key = n.keys[i];
      const Node& value = n.items[i];
      int slot;
      if (key == "x") {
        slot = 0;
        x = read_integer<std::int32_t>(value);
        bad = bad || !x;
      } else if (key == "y") {
        slot = 1;
        y = read_integer<std::int32_t>(value);
        bad = bad || !y;
      } else if (key == "w") {
        slot = 2;
        w = read_integer<std::uint32_t>(value);
        bad = bad || !w;
      } else if (key == "h") {
        slot = 3;
        h = read_integer<std::uint32_t>(value);
        bad = bad || !h;
      } else {
        continue;  // unknown keys are skipped with their values
      }
      if (seen[slot]) return FieldRead::Repeated;
      seen[slot] = true;
    }
    if (bad) return FieldRead::Dropped;
  } else {
    return FieldRead::Dropped;
  }
  // A record needs all four: a window placed from half a record could open anywhere.
  if (!x || !y || !w || !h) return FieldRead::Dropped;
  out = WindowState{*x, *y, *w, *h};
  return FieldRead::Taken;
}

// The widths are positional (one per column), so one bad entry drops the list:
// the others would otherwise land on the wrong columns.
FieldRead read_widths(const Node& n, std::optional<std::array<float, 4>>& out) {
  if (n.kind == Kind::Null) {
    out.reset();
    return FieldRead::Taken;
  }
  if (n.kind != Kind::Array || n.items.size() != 4) return FieldRead::Dropped;
  std::array<float, 4> widths{};
  for (std::size_t i = 0; i < 4; ++i) {
    if (!read_float(n.items[i], widths[i])) return FieldRead::Dropped;
  }
  out = widths;
  return FieldRead::Taken;
}

FieldRead read_side_width(const Node& n, std::optional<float>& out) {
  if (n.kind == Kind::Null) {
    out.reset();
    return FieldRead::Taken;
  }
  float v;
  if (!read_float(n, v)) return FieldRead::Dropped;
  out = v;
  return FieldRead::Taken;
}

// Positional too (one flag per section): one bad entry drops the list.
FieldRead read_collapsed(const Node& n, std::optional<std::vector<bool>>& out) {
  if (n.kind == Kind::Null) {
    out.reset();
    return FieldRead::Taken;
  }
  if (n.kind != Kind::Array) return FieldRead::Dropped;
  std::vector<bool> flags;
  for (const Node& item : n.items) {
    if (item.kind != Kind::Bool) return FieldRead::Dropped;
    flags.push_back(item.boolean);
  }
  out = std::move(flags);
  return FieldRead::Taken;
}

// What the reading of one file has gathered so far.
struct Reading {
  Session session;
  // Where each kept tab stood in the file, when an entry that is not a folder
  // text was left out (the active tab's index counts positions in the file).
  std::optional<std::vector<std::size_t>> tab_positions;
};

// The bytes that two hex digits each give, or none for anything else.
std::optional<std::string> bytes_from_hex(std::string_view hex) {
  if (hex.size() % 2 != 0) return std::nullopt;
  std::string bytes;
  bytes.reserve(hex.size() / 2);
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    unsigned value = 0;
    const auto [end, ec] = std::from_chars(hex.data() + i, hex.data() + i + 2, value, 16);
    if (ec != std::errc{} || end != hex.data() + i + 2) return std::nullopt;
    bytes.push_back(static_cast<char>(value));
  }
  return bytes;
}

// A folder: a text, or the record of one whose bytes are not UTF-8 (see
// put_folder), {"hex": "..."}, its other keys skipped.
FieldRead read_folder(const Node& n, std::string& out) {
  if (n.kind == Kind::String) {
    out = n.text;
    return FieldRead::Taken;
  }
  if (n.kind != Kind::Object) return FieldRead::Dropped;
  std::optional<std::string> bytes;
  bool seen = false;
  for (std::size_t i = 0; i < n.items.size(); ++i) {
    if (n.keys[i] != "hex") continue;
    if (seen) return FieldRead::Repeated;
    seen = true;
    const Node& hex = n.items[i];
    if (hex.kind == Kind::String) bytes = bytes_from_hex(hex.text);
  }
  if (!bytes) return FieldRead::Dropped;
  out = std::move(*bytes);
  return FieldRead::Taken;
}

// Each tab is a record of its own: an entry that is not a folder is left out and
// the other tabs still open.
FieldRead read_tabs(const Node& n, Reading& r) {
  if (n.kind != Kind::Array) return FieldRead::Dropped;  // null too: tabs is a list
  std::vector<std::string> tabs;
  std::vector<std::size_t> positions;
  for (std::size_t i = 0; i < n.items.size(); ++i) {
    std::string folder;
    const FieldRead read = read_folder(n.items[i], folder);
    if (read == FieldRead::Repeated) return read;
    if (read != FieldRead::Taken) continue;
    tabs.push_back(std::move(folder));
    positions.push_back(i);
  }
  if (positions.size() != n.items.size()) r.tab_positions = std::move(positions);
  r.session.tabs = std::move(tabs);
  return FieldRead::Taken;
}

FieldRead read_index(const Node& n, std::optional<std::size_t>& out) {
  if (n.kind == Kind::Null) {
    out.reset();
    return FieldRead::Taken;
  }
  const std::optional<std::size_t> index = read_integer<std::size_t>(n);
  if (!index) return FieldRead::Dropped;
  out = index;
  return FieldRead::Taken;
}

FieldRead read_dir(const Node& n, std::optional<std::string>& out) {
  if (n.kind == Kind::Null) {
    out.reset();
    return FieldRead::Taken;
  }
  if (n.kind != Kind::String) return FieldRead::Dropped;
  out = n.text;
  return FieldRead::Taken;
}

struct Field {
  const char* name;
  FieldRead (*read)(const Node&, Reading&);
};

// The session's fields in declaration order: the keys of the object form and
// the positions of the array form.
constexpr Field kFields[] = {
    {"git_window",
     [](const Node& n, Reading& r) { return read_window_state(n, r.session.git_window); }},
    {"window", [](const Node& n, Reading& r) { return read_window_state(n, r.session.window); }},
    {"config_window",
     [](const Node& n, Reading& r) { return read_window_state(n, r.session.config_window); }},
    {"git_cols", [](const Node& n, Reading& r) { return read_widths(n, r.session.git_cols); }},
    {"git_pick_cols",
     [](const Node& n, Reading& r) { return read_widths(n, r.session.git_pick_cols); }},
    {"git_side_w",
     [](const Node& n, Reading& r) { return read_side_width(n, r.session.git_side_w); }},
    {"git_collapsed",
     [](const Node& n, Reading& r) { return read_collapsed(n, r.session.git_collapsed); }},
    {"tabs", [](const Node& n, Reading& r) { return read_tabs(n, r); }},
    {"active_tab", [](const Node& n, Reading& r) { return read_index(n, r.session.active_tab); }},
    {"dir", [](const Node& n, Reading& r) { return read_dir(n, r.session.dir); }},
};
constexpr std::size_t kFieldCount = std::size(kFields);

// The stored active tab names a position in the file's list; with entries left
// out it follows its folder, and pointing at a left-out entry it points nowhere.
void settle_active_tab(Reading& r) {
  if (!r.tab_positions || !r.session.active_tab) return;
  const std::vector<std::size_t>& positions = *r.tab_positions;
  const auto at = std::find(positions.begin(), positions.end(), *r.session.active_tab);
  r.session.active_tab =
      at == positions.end()
          ? std::nullopt
          : std::optional<std::size_t>(static_cast<std::size_t>(at - positions.begin()));
}

std::expected<Session, std::string> read_root(const Node& root) {
  // Which of the two values was meant cannot be told.
  const auto repeated = [] {
    return std::unexpected(std::string("session.json gives a key twice in one object"));
  };
  Reading r;
  if (root.kind == Kind::Array) {
    // Values past the known fields are skipped, like unknown keys of the object form.
    const std::size_t n = std::min(root.items.size(), kFieldCount);
    for (std::size_t i = 0; i < n; ++i) {
      if (kFields[i].read(root.items[i], r) == FieldRead::Repeated) return repeated();
    }
  } else if (root.kind == Kind::Object) {
    bool seen[kFieldCount] = {};
    for (std::size_t i = 0; i < root.items.size(); ++i) {
      for (std::size_t f = 0; f < kFieldCount; ++f) {
        if (root.keys[i] != kFields[f].name) continue;
        if (seen[f] || kFields[f].read(root.items[i], r) == FieldRead::Repeated) return repeated();
        seen[f] = true;
        break;
      }
    }
  } else {
    // A lone number or text is no session at all.
    return std::unexpected("session.json is neither an object nor an array");
  }
  settle_active_tab(r);
  return std::move(r.session);
}

// ---------------------------------------------------------------- writing

// A folder. One whose bytes are UTF-8 is a JSON string with only what JSON
// requires escaped (the quote, the backslash, control characters), so folders
// stay readable. One that is not (a Linux name may be any bytes) cannot be a
// JSON string without changing it, and a changed name names another folder or
// none: it is a record of its bytes as lower-case hex, {"hex": "2f61ff"}, which
// every JSON reader accepts and which restores the same bytes.
void put_folder(std::string& out, std::string_view folder) {
  if (is_valid_utf8(folder)) {
    out += nlohmann::json(std::string(folder))
               .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return;
  }
  static constexpr char kHex[] = "0123456789abcdef";
  out += "{\n      \"hex\": \"";
  for (const char c : folder) {
    const auto byte = static_cast<unsigned char>(c);
    out += kHex[byte >> 4];
    out += kHex[byte & 0xF];
  }
  out += "\"\n    }";
}

void put_window_state(std::string& out, const std::optional<WindowState>& ws) {
  if (!ws) {
    out += "null";
    return;
  }
  out += "{\n    \"x\": " + std::to_string(ws->x);
  out += ",\n    \"y\": " + std::to_string(ws->y);
  out += ",\n    \"w\": " + std::to_string(ws->w);
  out += ",\n    \"h\": " + std::to_string(ws->h);
  out += "\n  }";
}

// Writes the elements of a member's array, one per line; an empty array is "[]".
template <typename Range, typename Put>
void put_array(std::string& out, const Range& items, Put put) {
  if (std::begin(items) == std::end(items)) {
    out += "[]";
    return;
  }
  out += '[';
  bool first = true;
  for (const auto& item : items) {
    out += first ? "\n    " : ",\n    ";
    first = false;
    put(out, item);
  }
  out += "\n  ]";
}

void put_widths(std::string& out, const std::optional<std::array<float, 4>>& widths) {
  bool finite = widths.has_value();
  if (widths) {
    for (float w : *widths) finite = finite && std::isfinite(w);
  }
  if (!finite) {
    out += "null";
    return;
  }
  put_array(out, *widths, [](std::string& o, float w) { o += format_float(w); });
}

// ---------------------------------------------------------------- files

// Far more than any session: tabs and geometry take a few kilobytes.
constexpr std::size_t kMaxSessionBytes = std::size_t{16} << 20;

}  // namespace

std::optional<std::filesystem::path> session_path() {
  auto dir = tolvan_data_dir();
  if (!dir) return std::nullopt;
  return *dir / "session.json";
}

std::expected<Session, std::string> parse_session(std::string_view text) {
  if (!is_valid_utf8(text)) return std::unexpected("session.json is not valid UTF-8");
  // nlohmann's lexer takes a zero byte for the end of the input, so text after
  // one would go unchecked. A raw zero byte is never valid JSON (not white space,
  // not allowed unescaped in a string), so such a file is not a session.
  if (text.find('\0') != std::string_view::npos) {
    return std::unexpected("session.json holds a zero byte");
  }
  TreeBuilder builder;
  bool parsed = false;
  try {
    // Strict: anything after the value except JSON white space is an error.
    parsed = nlohmann::json::sax_parse(text.begin(), text.end(), &builder,
                                       nlohmann::json::input_format_t::json, true, false);
  } catch (...) {
    parsed = false;
  }
  if (!parsed) return std::unexpected("session.json is not JSON");
  return read_root(builder.root);
}

std::string format_session(const Session& s) {
  std::string out = "{\n  \"git_window\": ";
  put_window_state(out, s.git_window);
  out += ",\n  \"config_window\": ";
  put_window_state(out, s.config_window);
  out += ",\n  \"git_cols\": ";
  put_widths(out, s.git_cols);
  out += ",\n  \"git_pick_cols\": ";
  put_widths(out, s.git_pick_cols);
  out += ",\n  \"git_side_w\": ";
  out += s.git_side_w && std::isfinite(*s.git_side_w) ? format_float(*s.git_side_w) : "null";
  out += ",\n  \"git_collapsed\": ";
  if (s.git_collapsed) {
    put_array(out, *s.git_collapsed, [](std::string& o, bool b) { o += b ? "true" : "false"; });
  } else {
    out += "null";
  }
  out += ",\n  \"tabs\": ";
  put_array(out, s.tabs, [](std::string& o, const std::string& t) { put_folder(o, t); });
  out += ",\n  \"active_tab\": ";
  out += s.active_tab ? std::to_string(*s.active_tab) : "null";
  out += "\n}";
  return out;
}

Session load_session() { return load_session(session_path()); }

Session load_session(const std::optional<std::filesystem::path>& path) {
  if (!path) return {};
  // Anything but a regular file (a FIFO would block the start, a link to a
  // device would be read without end) counts as no session.
  const FileRead read = read_regular_file(*path, kMaxSessionBytes);
  if (read.status != FileReadStatus::Ok) return {};
  return parse_session(read.bytes).value_or(Session{});
}

void save_session(const Session& session) { save_session(session, session_path()); }

void save_session(const Session& session, const std::optional<std::filesystem::path>& path) {
  if (!path) return;
  std::error_code ec;
  if (path->has_parent_path()) fs::create_directories(path->parent_path(), ec);
  // Never written over anything but a regular file; errors are ignored.
  (void)replace_file(*path, format_session(session));
}

}  // namespace tolvan
