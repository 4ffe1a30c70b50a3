#include "app/session/session.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <expected>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/session_test_util.h"
#include "support/files.h"
#include "support/scoped_env.h"
#include "support/scratch_dir.h"

namespace tolvan {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using testing::read_file;
using testing::ScopedEnv;
using testing::ScratchDir;
using testing::write_file;

Session make(const std::function<void(Session&)>& fill) {
  Session s;
  fill(s);
  return s;
}

TEST(SessionFormat, WritesTheExactLayout) {
  struct Case {
    const char* name;
    Session session;
    const char* want;
  };
  const Case cases[] = {
      {"full", make([](Session& s) {
         s.git_window = WindowState{-8, 30, 1200, 800};
         s.git_cols = std::array<float, 4>{150.0f, 360.5f, 0.1f, 36.0f};
         s.git_side_w = 210.0f;
         s.git_collapsed = std::vector<bool>{false, true, false, false, true};
         s.tabs = {"C:\\Users\\\xC3\x85sa\\repo", "/home/zo\xC3\xAB/\"q\"\t\x01"};
         s.active_tab = 1;
       }),
       "{\n"
       "  \"git_window\": {\n"
       "    \"x\": -8,\n"
       "    \"y\": 30,\n"
       "    \"w\": 1200,\n"
       "    \"h\": 800\n"
       "  },\n"
       "  \"config_window\": null,\n"
       "  \"git_cols\": [\n"
       "    150.0,\n"
       "    360.5,\n"
       "    0.1,\n"
       "    36.0\n"
       "  ],\n"
       "  \"git_pick_cols\": null,\n"
       "  \"git_side_w\": 210.0,\n"
       "  \"git_collapsed\": [\n"
       "    false,\n"
       "    true,\n"
       "    false,\n"
       "    false,\n"
       "    true\n"
       "  ],\n"
       "  \"tabs\": [\n"
       "    \"C:\\\\Users\\\\\xC3\x85sa\\\\repo\",\n"
       "    \"/home/zo\xC3\xAB/\\\"q\\\"\\t\\u0001\"\n"
       "  ],\n"
       "  \"active_tab\": 1\n"
       "}"},
      // The older keys are read but never written; empty lists stay on one line.
      {"empty lists, older keys dropped", make([](Session& s) {
         s.window = WindowState{1, 2, 3, 4};
         s.dir = "/old";
         s.config_window = WindowState{0, 0, 4294967295u, 1};
         s.git_collapsed = std::vector<bool>{};
       }),
       "{\n"
       "  \"git_window\": null,\n"
       "  \"config_window\": {\n"
       "    \"x\": 0,\n"
       "    \"y\": 0,\n"
       "    \"w\": 4294967295,\n"
       "    \"h\": 1\n"
       "  },\n"
       "  \"git_cols\": null,\n"
       "  \"git_pick_cols\": null,\n"
       "  \"git_side_w\": null,\n"
       "  \"git_collapsed\": [],\n"
       "  \"tabs\": [],\n"
       "  \"active_tab\": null\n"
       "}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(format_session(c.session), c.want);
  }
}

// Floats take the shortest text that reads back as the same 32-bit float.
TEST(SessionFormat, FloatsAreShortestAndReadBackExactly) {
  struct Case {
    float value;
    const char* want;
  };
  const Case cases[] = {
      {0.1f, "0.1"},
      {180.0f, "180.0"},
      {-360.25f, "-360.25"},
      {0.0f, "0.0"},
      {-0.0f, "-0.0"},
      {1.0f / 3.0f, "0.33333334"},
      {16777216.0f, "16777216.0"},
      {1e12f, "1000000000000.0"},
      {1e13f, "1e13"},
      {1e20f, "1e20"},
      {1e-6f, "0.000001"},
      {1.5e-7f, "1.5e-7"},
      {std::numeric_limits<float>::max(), "3.4028235e38"},
      {std::numeric_limits<float>::denorm_min(), "1e-45"},
      // Read through a double, this text would round twice and land on the next float up.
      {0x1.5c87fap-84f, "7.038531e-26"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.want);
    Session s;
    s.git_side_w = c.value;
    const std::string text = format_session(s);
    EXPECT_NE(text.find(std::string("\"git_side_w\": ") + c.want + ",\n"), std::string::npos)
        << text;
    auto back = parse_session(text);
    ASSERT_TRUE(back.has_value());
    ASSERT_TRUE(back->git_side_w.has_value());
    float got = *back->git_side_w;
    EXPECT_EQ(std::memcmp(&got, &c.value, sizeof got), 0) << got;
  }
}

// A non-finite width turns its whole list into null: a null inside the list would
// make the next reading discard the whole file, tabs included.
TEST(SessionFormat, NonFiniteNumbersBecomeNullMembers) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  Session s;
  s.git_cols = std::array<float, 4>{150, nan, 120, 140};
  s.git_pick_cols = std::array<float, 4>{150, 360, -inf, 140};
  s.git_side_w = inf;
  s.tabs = {"/repo"};
  s.active_tab = 0;
  const std::string text = format_session(s);
  EXPECT_NE(text.find("\"git_cols\": null,\n  \"git_pick_cols\": null,\n  \"git_side_w\": null,"),
            std::string::npos)
      << text;
  auto back = parse_session(text);
  ASSERT_TRUE(back.has_value()) << text;
  EXPECT_EQ(back->tabs, std::vector<std::string>{"/repo"});
  EXPECT_EQ(back->active_tab, 0u);
  EXPECT_FALSE(back->git_cols || back->git_pick_cols || back->git_side_w);
}

// A folder whose name is not UTF-8 (any bytes, on Linux) is stored so that it
// restores the same bytes: a repaired name would open no folder, or another. It
// is a record of its bytes in hex, so the file stays JSON a strict reader takes;
// folders that are UTF-8 stay plain texts beside it.
TEST(SessionFormat, AFolderThatIsNotUtf8RestoresItsBytes) {
  struct Case {
    const char* name;
    std::string folder;
    const char* hex;
  };
  const Case cases[] = {
      {"a lone 0xFF", "/srv/bad\xFFname", "2f7372762f626164ff6e616d65"},
      {"a surrogate", "/\xED\xA0\x80", "2feda080"},
      {"a sequence cut short", "/\xE2\x82/", "2fe2822f"},
      {"an overlong slash", "/a\xC0\xAF", "2f61c0af"},
      {"a control byte beside", "/\x01\x80", "2f0180"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session s;
    s.tabs = {"/ok", c.folder, "/\xC3\xA5"};
    s.active_tab = 1;
    const std::string text = format_session(s);
    EXPECT_NE(text.find("\"tabs\": [\n    \"/ok\",\n    {\n      \"hex\": \"" + std::string(c.hex) +
                        "\"\n    },\n    \"/\xC3\xA5\"\n  ],"),
              std::string::npos)
        << text;
    // A strict JSON reader takes the file.
    EXPECT_TRUE(nlohmann::json::accept(text)) << text;
    EXPECT_EQ(parse_session(text), s);
  }
}

// A folder is written as its bytes where they are UTF-8, and only what JSON
// requires escaped.
TEST(SessionFormat, FoldersAreTheirUtf8WithOnlyJsonEscapes) {
  const std::string r = "\xEF\xBF\xBD";
  struct Case {
    const char* name;
    std::string tab;
    std::string want;  // between the quotes
  };
  const Case cases[] = {
      {"UTF-8 and DEL kept", "/\xC3\xA5\xF0\x9F\x98\x80\x7F", "/\xC3\xA5\xF0\x9F\x98\x80\x7F"},
      {"controls escaped", "\"\\\b\f\n\r\t\x1F", "\\\"\\\\\\b\\f\\n\\r\\t\\u001f"},
      {"a literal U+FFFD stays", "/" + r, "/" + r},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session s;
    s.tabs = {c.tab};
    const std::string text = format_session(s);
    EXPECT_NE(text.find("\"tabs\": [\n    \"" + c.want + "\"\n  ]"), std::string::npos) << text;
  }
}

// What reading makes of a tab's folder record: its bytes, or (when it is not
// one) only that tab left out.
TEST(SessionRead, AFolderRecordGivesItsBytes) {
  struct Case {
    const char* name;
    std::string tabs;  // the tabs member's value
    std::optional<std::vector<std::string>> want;
  };
  using Tabs = std::vector<std::string>;
  const Case cases[] = {
      {"lower case", R"(["/a", {"hex": "2f62ff"}])", Tabs{"/a", "/b\xFF"}},
      {"upper case", R"([{"hex": "2F62FF"}])", Tabs{"/b\xFF"}},
      {"UTF-8 bytes", R"([{"hex": "2fc3a5"}])", Tabs{"/\xC3\xA5"}},
      {"other keys skipped", R"([{"text": "/b?", "hex": "2f62ff", "n": [1]}])", Tabs{"/b\xFF"}},
      {"an odd digit count", R"(["/a", {"hex": "2f62f"}, "/c"])", Tabs{"/a", "/c"}},
      {"not hex", R"(["/a", {"hex": "2g"}, "/c"])", Tabs{"/a", "/c"}},
      {"a sign", R"(["/a", {"hex": "+f"}])", Tabs{"/a"}},
      {"not a text", R"(["/a", {"hex": 47}])", Tabs{"/a"}},
      {"no hex", R"(["/a", {"text": "/b"}])", Tabs{"/a"}},
      {"an array", R"(["/a", [47]])", Tabs{"/a"}},
      // A key given twice in one object: which was meant cannot be told.
      {"hex twice", R"([{"hex": "2f", "hex": "2f61"}])", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::expected<Session, std::string> read = parse_session(R"({"tabs": )" + c.tabs + "}");
    ASSERT_EQ(read.has_value(), c.want.has_value());
    if (read) {
      EXPECT_EQ(read->tabs, *c.want);
    }
  }
  // In the array form the record lies one level deeper, and still counts.
  const std::expected<Session, std::string> array =
      parse_session(R"([null, null, null, null, null, null, null, [{"hex": "2fff"}], 0])");
  ASSERT_TRUE(array.has_value());
  EXPECT_EQ(array->tabs, Tabs{"/\xFF"});
  EXPECT_EQ(array->active_tab, 0u);
}

TEST(SessionRead, ReadsValidSessionsAndRefusesWhatIsNoSession) {
  const WindowState ws{1, -2, 3, 4};
  struct Case {
    const char* name;
    std::string text;
    std::optional<Session> want;  // none: the file counts as empty
  };
  const Case cases[] = {
      {"older keys", R"({"window": {"x": 1, "y": -2, "w": 3, "h": 4}, "dir": "C:\\r"})",
       make([&](Session& s) {
         s.window = ws;
         s.dir = "C:\\r";
       })},
      {"keys in any order, missing keys default",
       R"({"active_tab": 2, "git_window": {"h": 4, "w": 3, "y": -2, "x": 1}})",
       make([&](Session& s) {
         s.active_tab = 2;
         s.git_window = ws;
       })},
      {"null gives none", R"({"git_window": null, "git_cols": null, "git_side_w": null,
          "git_collapsed": null, "active_tab": null, "dir": null})",
       Session{}},
      {"unknown keys skipped, even repeated or deeply nested",
       R"({"future": {"a": [1, {"b": [[[[]]]]}]}, "future": 1, "tabs": ["a"],
          "git_window": {"x": 1, "y": -2, "w": 3, "h": 4, "z": [[1]]}})",
       make([&](Session& s) {
         s.tabs = {"a"};
         s.git_window = ws;
       })},
      // Nesting far beyond what a session holds must neither overflow the stack nor count.
      {"very deep nesting under an unknown key",
       "{\"u\": " + std::string(100000, '[') + std::string(100000, ']') + ", \"tabs\": [\"a\"]}",
       make([](Session& s) { s.tabs = {"a"}; })},
      {"numbers: integers and floats in float fields",
       R"({"git_cols": [150, 360.5, 1e2, -3], "git_pick_cols": [0, 0.0, -0, 1E-1],
          "git_side_w": 210})",
       make([](Session& s) {
         s.git_cols = std::array<float, 4>{150, 360.5f, 100, -3};
         s.git_pick_cols = std::array<float, 4>{0, 0, 0, 0.1f};
         s.git_side_w = 210;
       })},
      {"float beyond the 32-bit range saturates", R"({"git_side_w": -1e39})",
       make([](Session& s) { s.git_side_w = -std::numeric_limits<float>::max(); })},
      {"collapsed of any length", R"({"git_collapsed": [true]})",
       make([](Session& s) { s.git_collapsed = std::vector<bool>{true}; })},
      {"integer limits", R"({"git_window": [-2147483648, 2147483647, 0, 4294967295],
          "active_tab": 18446744073709551615})",
       make([](Session& s) {
         s.git_window = WindowState{std::numeric_limits<std::int32_t>::min(),
                                    std::numeric_limits<std::int32_t>::max(), 0, 4294967295u};
         s.active_tab = std::numeric_limits<std::size_t>::max();
       })},
      {"escapes decoded", R"({"tabs": ["\u00e9\/\\\"\n"]})",
       make([](Session& s) { s.tabs = {"\xC3\xA9/\\\"\n"}; })},
      {"JSON white space after the value", "{\"tabs\": []} \t\r\n", Session{}},
      {"byte order mark ignored", "\xEF\xBB\xBF{\"active_tab\": 0}",
       make([](Session& s) { s.active_tab = 0; })},
      {"array root, all ten fields",
       R"([null, {"x": 1, "y": -2, "w": 3, "h": 4}, [1, -2, 3, 4], [1, 2, 3, 4], null, 5,
          [false], ["t"], 0, "d"])",
       make([&](Session& s) {
         s.window = ws;
         s.config_window = ws;
         s.git_cols = std::array<float, 4>{1, 2, 3, 4};
         s.git_side_w = 5;
         s.git_collapsed = std::vector<bool>{false};
         s.tabs = {"t"};
         s.active_tab = 0;
         s.dir = "d";
       })},
      {"array root, trailing fields default", R"([{"x": 1, "y": -2, "w": 3, "h": 4}])",
       make([&](Session& s) { s.git_window = ws; })},
      {"empty array root", "[]", Session{}},

      {"repeated known key", R"({"tabs": [], "tabs": []})", std::nullopt},
      {"repeated known key, null first", R"({"git_window": null, "git_window": null})",
       std::nullopt},
      {"repeated window key", R"({"git_window": {"x": 1, "x": 1, "y": 2, "w": 3, "h": 4}})",
       std::nullopt},
      {"repeated window key after a bad value",
       R"({"git_window": {"x": "1", "x": 1, "y": 2, "w": 3, "h": 4}})", std::nullopt},
      // Which of the two the user meant cannot be told.
      {"repeated key after a bad value", R"({"git_window": [1, 2], "git_window": null})",
       std::nullopt},
      {"number root", "5", std::nullopt},
      {"null root", "null", std::nullopt},
      {"text root", R"("tabs")", std::nullopt},
      {"trailing garbage", R"({"tabs": []} x)", std::nullopt},
      {"second value", "{}{}", std::nullopt},
      {"trailing form feed", "{}\f", std::nullopt},
      // A crash can leave a file padded with zero bytes; the text then is not one JSON value.
      {"zero bytes after the value", "{\"tabs\": [\"/a\"]}\0\0"s, std::nullopt},
      {"zero byte before trailing garbage", "{}\0{\"tabs\": 1}"s, std::nullopt},
      {"trailing comma", R"({"tabs": [],})", std::nullopt},
      {"comment", "{/* c */}", std::nullopt},
      // JSON has no NaN or infinity, and no number past the double range.
      {"float overflowing a double", R"({"git_side_w": 1e400})", std::nullopt},
      {"NaN as a value", R"({"git_side_w": NaN})", std::nullopt},
      {"Infinity as a value", R"({"git_window": [0, 0, Infinity, 1]})", std::nullopt},
      {"NaN inside a number", R"({"git_side_w": 1NaN})", std::nullopt},
      {"Infinity after a number", R"({"git_side_w": 5Infinity})", std::nullopt},
      {"NaN as a key", R"({NaN: 1})", std::nullopt},
      {"nan in lower case", R"({"git_side_w": nan})", std::nullopt},
      {"unterminated", R"({"tabs": [)", std::nullopt},
      {"invalid byte in a tab", "{\"tabs\": [\"/a\xFF\"]}", std::nullopt},
      {"invalid byte in an unknown key's value", "{\"x\": \"\xC0\xAF\"}", std::nullopt},
      {"encoded surrogate", "{\"tabs\": [\"\xED\xA0\x80\"]}", std::nullopt},
      {"truncated sequence at the end", "{}\xE2\x82", std::nullopt},
      {"escaped lone surrogate", R"({"tabs": ["\ud800"]})", std::nullopt},
      {"empty", "", std::nullopt},
      {"white space only", " \n", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::expected<Session, std::string> got = parse_session(c.text);
    if (c.want) {
      EXPECT_EQ(got, *c.want);
    } else {
      ASSERT_FALSE(got);
      EXPECT_FALSE(got.error().empty());
    }
  }
}

// A text that is no session says why, for whoever reads the log.
TEST(SessionRead, SaysWhyATextIsNoSession) {
  const struct {
    std::string text;
    const char* error;
  } cases[] = {
      {"{\"tabs\": [\"/a\xFF\"]}", "session.json is not valid UTF-8"},
      {"{}\0"s, "session.json holds a zero byte"},
      {R"({"tabs": [)", "session.json is not JSON"},
      {"[] []", "session.json is not JSON"},
      {"47", "session.json is neither an object nor an array"},
      {R"({"tabs": [], "tabs": []})", "session.json gives a key twice in one object"},
      {R"({"tabs": [{"hex": "2f", "hex": "2f"}]})", "session.json gives a key twice in one object"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(parse_session(c.text), std::unexpected(std::string(c.error)));
  }
}

// One bad value costs only its own field. Every case stores a whole session
// beside the bad member (each other key with a good value), so a case shows both
// what became of the bad field and that nothing else was lost.
TEST(SessionRead, OneBadValueCostsOnlyItsField) {
  constexpr std::int32_t kMinI = std::numeric_limits<std::int32_t>::min();
  constexpr std::int32_t kMaxI = std::numeric_limits<std::int32_t>::max();
  constexpr std::uint32_t kMaxU = std::numeric_limits<std::uint32_t>::max();
  constexpr float kMaxF = std::numeric_limits<float>::max();
  constexpr std::size_t kMaxIndex = std::numeric_limits<std::size_t>::max();
  // The good members, keyed by name, with what each puts into the session.
  struct Member {
    const char* key;
    const char* value;
    std::function<void(Session&)> fill;
  };
  const Member good[] = {
      {"git_window", "[10, 20, 800, 600]",
       [](Session& s) {
         s.git_window = WindowState{10, 20, 800, 600};
       }},
      {"window", "[1, 2, 3, 4]",
       [](Session& s) {
         s.window = WindowState{1, 2, 3, 4};
       }},
      {"config_window", R"({"x": 5, "y": 6, "w": 700, "h": 500})",
       [](Session& s) {
         s.config_window = WindowState{5, 6, 700, 500};
       }},
      {"git_cols", "[150, 360, 120, 140]",
       [](Session& s) {
         s.git_cols = std::array<float, 4>{150, 360, 120, 140};
       }},
      {"git_pick_cols", "[36, 300, 100, 90]",
       [](Session& s) {
         s.git_pick_cols = std::array<float, 4>{36, 300, 100, 90};
       }},
      {"git_side_w", "250", [](Session& s) { s.git_side_w = 250; }},
      {"git_collapsed", "[true, false, true, false, true]",
       [](Session& s) {
         s.git_collapsed = std::vector<bool>{true, false, true, false, true};
       }},
      {"tabs", R"(["/a", "/b"])",
       [](Session& s) {
         s.tabs = {"/a", "/b"};
       }},
      {"active_tab", "1", [](Session& s) { s.active_tab = 1; }},
      {"dir", R"("/old")", [](Session& s) { s.dir = "/old"; }},
  };
  struct Case {
    const char* name;
    std::string members;                 // the bad member(s), without braces
    std::vector<std::string> replaces;   // the good members they stand in for
    std::function<void(Session&)> want;  // what the bad member leaves in its field(s)
  };
  const auto none = [](Session&) {};
  const Case cases[] = {
      // Window records: numbers saturate into signed (x, y) and unsigned (w, h) 32 bits.
      {"window numbers of -1e308 and 1e308",
       R"("git_window": {"x": -1e308, "y": 1e308, "w": -1e308, "h": 1e308})",
       {"git_window"},
       [&](Session& s) {
         s.git_window = WindowState{kMinI, kMaxI, 0, kMaxU};
       }},
      {"window integers just past 32 bits",
       R"("git_window": [2147483648, -2147483649, 4294967296, -1])",
       {"git_window"},
       [&](Session& s) {
         s.git_window = WindowState{kMaxI, kMinI, kMaxU, 0};
       }},
      {"window integers past 64 bits",
       R"("git_window": [99999999999999999999999, -99999999999999999999999,
                         18446744073709551616, -9223372036854775809])",
       {"git_window"},
       [&](Session& s) {
         s.git_window = WindowState{kMaxI, kMinI, kMaxU, 0};
       }},
      {"window floats truncated",
       R"("git_window": [1.9, -1.9, 2.5, 1e0])",
       {"git_window"},
       [](Session& s) {
         s.git_window = WindowState{1, -1, 2, 1};
       }},
      {"editor window of -1e308",
       R"("config_window": [-1e308, 0, 700, 500])",
       {"config_window"},
       [&](Session& s) {
         s.config_window = WindowState{kMinI, 0, 700, 500};
       }},
      {"window x as text",
       R"("git_window": {"x": "10", "y": 20, "w": 800, "h": 600})",
       {"git_window"},
       none},
      {"window y null",
       R"("git_window": {"x": 10, "y": null, "w": 800, "h": 600})",
       {"git_window"},
       none},
      {"window w a list",
       R"("git_window": {"x": 10, "y": 20, "w": [800], "h": 600})",
       {"git_window"},
       none},
      {"window h a flag", R"("git_window": [10, 20, 800, true])", {"git_window"}, none},
      {"window h missing", R"("git_window": {"x": 10, "y": 20, "w": 800})", {"git_window"}, none},
      {"window of three numbers", R"("git_window": [10, 20, 800])", {"git_window"}, none},
      {"window of five numbers", R"("git_window": [10, 20, 800, 600, 1])", {"git_window"}, none},
      {"window as a flag", R"("git_window": true)", {"git_window"}, none},
      {"window as text", R"("git_window": "10,20,800,600")", {"git_window"}, none},
      {"window as a number", R"("git_window": 5)", {"git_window"}, none},
      {"older window as text", R"("window": "x")", {"window"}, none},
      {"editor window as a list of lists",
       R"("config_window": [[5], 6, 700, 500])",
       {"config_window"},
       none},
      // Widths: any number saturates into a 32-bit float; a bad entry drops the list.
      {"widths of ±1e308 and past a float",
       R"("git_cols": [1e308, -1e308, 1e39, 0], "git_pick_cols": [-1e39, 1e39, -1e308, 0])",
       {"git_cols", "git_pick_cols"},
       [&](Session& s) {
         s.git_cols = std::array<float, 4>{kMaxF, -kMaxF, kMaxF, 0};
         s.git_pick_cols = std::array<float, 4>{-kMaxF, kMaxF, -kMaxF, 0};
       }},
      {"width integer past 64 bits",
       R"("git_cols": [99999999999999999999999, 1, 2, 3])",
       {"git_cols"},
       [](Session& s) {
         s.git_cols = std::array<float, 4>{1e23f, 1, 2, 3};
       }},
      {"three widths", R"("git_cols": [150, 360, 120])", {"git_cols"}, none},
      {"five widths", R"("git_pick_cols": [1, 2, 3, 4, 5])", {"git_pick_cols"}, none},
      {"null width", R"("git_cols": [150, null, 120, 140])", {"git_cols"}, none},
      {"width as text", R"("git_cols": [150, "360", 120, 140])", {"git_cols"}, none},
      {"width in a list", R"("git_pick_cols": [[150], 360, 120, 140])", {"git_pick_cols"}, none},
      {"widths as an object", R"("git_cols": {"a": 1})", {"git_cols"}, none},
      {"widths as a number", R"("git_pick_cols": 150)", {"git_pick_cols"}, none},
      // The side panel's width.
      {"side width -1e308",
       R"("git_side_w": -1e308)",
       {"git_side_w"},
       [&](Session& s) { s.git_side_w = -kMaxF; }},
      {"side width as text", R"("git_side_w": "210")", {"git_side_w"}, none},
      {"side width in a list", R"("git_side_w": [210])", {"git_side_w"}, none},
      {"side width as a flag", R"("git_side_w": false)", {"git_side_w"}, none},
      // Folded sections: one flag per section, so a bad entry drops the list.
      {"folded sections holding a number",
       R"("git_collapsed": [true, 1, false])",
       {"git_collapsed"},
       none},
      {"folded sections holding null", R"("git_collapsed": [null])", {"git_collapsed"}, none},
      {"folded sections as a flag", R"("git_collapsed": true)", {"git_collapsed"}, none},
      {"folded sections as text", R"("git_collapsed": "true")", {"git_collapsed"}, none},
      // Tabs: each entry is a tab of its own; the active tab follows its folder.
      {"tabs with entries that are not texts",
       R"("tabs": [1, "/a", null, "/b", ["/c"], {"d": 1}, true], "active_tab": 3)",
       {"tabs", "active_tab"},
       [](Session& s) {
         s.tabs = {"/a", "/b"};
         s.active_tab = 1;
       }},
      {"active tab on an entry left out",
       R"("tabs": ["/a", 7, "/b"], "active_tab": 1)",
       {"tabs", "active_tab"},
       [](Session& s) {
         s.tabs = {"/a", "/b"};
       }},
      {"active tab past the end with an entry left out",
       R"("tabs": ["/a", 7, "/b"], "active_tab": 9)",
       {"tabs", "active_tab"},
       [](Session& s) {
         s.tabs = {"/a", "/b"};
       }},
      {"null tabs", R"("tabs": null)", {"tabs"}, none},
      {"tabs as text", R"("tabs": "/a")", {"tabs"}, none},
      {"tabs as an object", R"("tabs": {"0": "/a"})", {"tabs"}, none},
      // The active tab saturates into an index; -1 is the first tab.
      {"active tab -1",
       R"("active_tab": -1)",
       {"active_tab"},
       [](Session& s) { s.active_tab = 0; }},
      {"active tab -1e308",
       R"("active_tab": -1e308)",
       {"active_tab"},
       [](Session& s) { s.active_tab = 0; }},
      {"active tab 1e308",
       R"("active_tab": 1e308)",
       {"active_tab"},
       [&](Session& s) { s.active_tab = kMaxIndex; }},
      {"active tab beyond 64 bits",
       R"("active_tab": 18446744073709551616)",
       {"active_tab"},
       [&](Session& s) { s.active_tab = kMaxIndex; }},
      {"active tab 1.9",
       R"("active_tab": 1.9)",
       {"active_tab"},
       [](Session& s) { s.active_tab = 1; }},
      {"active tab as text", R"("active_tab": "1")", {"active_tab"}, none},
      {"active tab as a flag", R"("active_tab": true)", {"active_tab"}, none},
      {"active tab in a list", R"("active_tab": [1])", {"active_tab"}, none},
      // The older single folder.
      {"older folder in a list", R"("dir": ["/old"])", {"dir"}, none},
      {"older folder as a number", R"("dir": 5)", {"dir"}, none},
      // Everything bad at once still leaves every good key.
      {"every field bad",
       R"("git_window": "a", "window": 1, "config_window": [1], "git_pick_cols": [1, 2],
          "git_side_w": {}, "git_collapsed": [0], "tabs": [0], "active_tab": "a", "dir": false)",
       {"git_window", "window", "config_window", "git_pick_cols", "git_side_w", "git_collapsed",
        "tabs", "active_tab", "dir"},
       none},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text = "{" + c.members;
    Session want;
    for (const Member& m : good) {
      if (std::find(c.replaces.begin(), c.replaces.end(), m.key) != c.replaces.end()) continue;
      text += ",\n  \"" + std::string(m.key) + "\": " + m.value;
      m.fill(want);
    }
    text += "}";
    c.want(want);
    EXPECT_EQ(parse_session(text), want) << text;
  }
}

// The array form takes the same care, position by position.
TEST(SessionRead, ArrayFormKeepsTheGoodPositions) {
  struct Case {
    const char* name;
    std::string text;
    Session want;
  };
  const Case cases[] = {
      {"a bad window between good ones",
       R"([[1, 2, 3], [-1e308, 0, 5, 6], "x", [1, 2, 3, 4], null, 250, [true], ["/a", 1, "/b"], 1])",
       make([](Session& s) {
         s.window = WindowState{std::numeric_limits<std::int32_t>::min(), 0, 5, 6};
         s.git_cols = std::array<float, 4>{1, 2, 3, 4};
         s.git_side_w = 250;
         s.git_collapsed = std::vector<bool>{true};
         s.tabs = {"/a", "/b"};
       })},
      // Values past the known positions are skipped, like unknown keys.
      {"eleven values", R"([null, null, null, null, null, null, null, ["/t"], 0, "/d", 7])",
       make([](Session& s) {
         s.tabs = {"/t"};
         s.active_tab = 0;
         s.dir = "/d";
       })},
      {"null tabs", R"([null, null, [1, 2, 3, 4], null, null, null, null, null, 0])",
       make([](Session& s) {
         s.config_window = WindowState{1, 2, 3, 4};
         s.active_tab = 0;
       })},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(parse_session(c.text), c.want);
  }
}

TEST(SessionFile, PathIsNextToInitLua) {
  std::optional<std::filesystem::path> path;
  {
    const ScopedEnv config_home("XDG_CONFIG_HOME", "/x/conf");
    path = session_path();
  }
  ASSERT_TRUE(path.has_value());
  EXPECT_EQ(path->string(), "/x/conf/tolvan/session.json");
}

TEST(SessionFile, RoundTripsAFullSession) {
  ScratchDir dir;
  const fs::path path = dir.path() / "new" / "deeper" / "session.json";
  const Session full = make([](Session& s) {
    s.git_window = WindowState{-1920, 0, 1200, 800};
    s.config_window = WindowState{100, 200, 700, 500};
    s.git_cols = std::array<float, 4>{150, 360.75f, 0.1f, 140};
    s.git_pick_cols = std::array<float, 4>{36, 1e-3f, 12345.678f, 3e30f};
    s.git_side_w = 209.9f;
    s.git_collapsed = std::vector<bool>{true, false, true, false, true};
    s.tabs = {"C:\\Users\\\xC3\x85sa\\repo",
              "/srv/\xE6\x97\xA5\xE6\x9C\xAC",
              "/x/\"y\"",
              "\xF0\x9F\x98\x80",
              "",
              "/srv/bad\xFFname"};
    s.active_tab = 3;
  });
  save_session(full, path);
  EXPECT_EQ(load_session(path), full);
  // The temporary file is renamed over the session, not left beside it.
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(path.parent_path())) {
    names.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(names, std::vector<std::string>{"session.json"});
}

TEST(SessionFile, UnreadableFilesCountAsEmpty) {
  ScratchDir dir;
  const fs::path missing = dir.path() / "missing.json";
  const fs::path folder = dir.path() / "folder.json";
  fs::create_directory(folder);
  const fs::path bad = dir.path() / "bad.json";
  write_file(bad, R"({"git_cols": [150, 360, 120, 140], "tabs": ["/repo"],})");
  for (const auto& path : {std::optional<fs::path>(), std::optional<fs::path>(missing),
                           std::optional<fs::path>(folder), std::optional<fs::path>(bad)}) {
    SCOPED_TRACE(path ? path->string() : "no path");
    EXPECT_EQ(load_session(path), Session{});
  }
}

TEST(SessionFile, RewriteDropsOlderAndUnknownKeys) {
  ScratchDir dir;
  const fs::path path = dir.path() / "session.json";
  write_file(path, R"({"window": {"x": 5, "y": 6, "w": 700, "h": 500}, "dir": "/old",
      "from_newer_version": [1, 2], "config_window": [1, 2, 3, 4]})");
  const Session read = load_session(path);
  EXPECT_EQ(read.window, (WindowState{5, 6, 700, 500}));
  EXPECT_EQ(read.dir, "/old");
  save_session(read, path);
  const std::string text = read_file(path);
  EXPECT_EQ(text.find("\"window\""), std::string::npos) << text;
  EXPECT_EQ(text.find("\"dir\""), std::string::npos) << text;
  EXPECT_EQ(text.find("from_newer_version"), std::string::npos) << text;
  EXPECT_EQ(load_session(path).config_window, (WindowState{1, 2, 3, 4}));
}

// Rewriting goes through a new file; the user's file keeps its permissions.
TEST(SessionFile, RewriteKeepsTheFilesMode) {
  ScratchDir dir;
  const fs::path path = dir.path() / "session.json";
  write_file(path, "{}");
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  save_session(Session{}, path);
  EXPECT_EQ(fs::status(path).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(read_file(path), format_session(Session{}));
}

// A session file linked from elsewhere (a dotfiles folder) is written through
// the link, which stays a link.
TEST(SessionFile, WritesThroughASymbolicLink) {
  ScratchDir dir;
  const fs::path real = dir.path() / "dotfiles" / "session.json";
  fs::create_directories(real.parent_path());
  write_file(real, "{}");
  const fs::path link = dir.path() / "tolvan" / "session.json";
  fs::create_directories(link.parent_path());
  fs::create_symlink(real, link);
  Session s;
  s.tabs = {"/repo"};
  save_session(s, link);
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(load_session(real), s);
}

TEST(SessionFile, WriteErrorsAreSilentAndLeaveNoDebris) {
  ScratchDir dir;
  // The session's place is taken by a folder: the rename fails.
  const fs::path taken = dir.path() / "session.json";
  fs::create_directory(taken);
  write_file(taken / "keep", "x");
  save_session(Session{}, taken);
  EXPECT_TRUE(fs::is_directory(taken));
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir.path())) {
    names.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(names, std::vector<std::string>{"session.json"});
  // The folder cannot be created because a file stands in its way.
  write_file(dir.path() / "file", "x");
  save_session(Session{}, dir.path() / "file" / "session.json");
  EXPECT_EQ(read_file(dir.path() / "file"), "x");
}

// Something other than a regular file under the session's name is neither read
// (a FIFO would block the start for good, a device would be read until memory
// runs out) nor replaced (a device node must never become a JSON file).
TEST(SessionFile, OnlyARegularFileIsReadOrReplaced) {
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;
    bool stays_special;  // still the same kind of node after a save
  };
  const Case cases[] = {
      {"a FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, true},
      {"a link to a device", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }, true},
      {"a link to nothing",
       [](const fs::path& p) { fs::create_symlink(p.parent_path() / "nowhere", p); }, true},
      {"a regular file over 16 MiB",
       [](const fs::path& p) {
         // A valid session padded with white space past the cap.
         write_file(p, R"({"tabs": ["/repo"]})" + std::string((16 << 20) + 1, ' '));
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    const fs::path path = dir.path() / "session.json";
    c.make(path);
    const auto type_before = fs::symlink_status(path).type();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(load_session(path), Session{});
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    Session s;
    s.tabs = {"/elsewhere"};
    save_session(s, path);
    if (c.stays_special) {
      EXPECT_EQ(fs::symlink_status(path).type(), type_before);
      EXPECT_FALSE(fs::exists(dir.path() / "nowhere"));
    } else {
      // A regular file is safe to replace, and the next start reads it again.
      EXPECT_EQ(load_session(path), s);
    }
    // Nothing is left beside it.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.path()))
      names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"session.json"});
  }
}

}  // namespace
}  // namespace tolvan
