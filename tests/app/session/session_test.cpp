#include "app/session/session.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "app/session_test_util.h"

namespace tolvan {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using testing_session::read_text;
using testing_session::ScratchDir;
using testing_session::write_text;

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

// Folders that are not UTF-8 (possible on Linux) are written with U+FFFD, so the
// file stays readable and the other tabs survive.
TEST(SessionFormat, InvalidUtf8InFoldersIsReplaced) {
  Session s;
  s.tabs = {
      "/a\xFF"
      "b",
      "/ok"};
  auto back = parse_session(format_session(s));
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->tabs, (std::vector<std::string>{"/a\xEF\xBF\xBD"
                                                  "b",
                                                  "/ok"}));
}

TEST(SessionRead, AcceptsExactlyValidSessions) {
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
      {"window key missing", R"({"git_window": {"x": 1, "y": 2, "w": 3}})", std::nullopt},
      {"window array of three", R"({"git_window": [1, 2, 3]})", std::nullopt},
      {"window array of five", R"({"git_window": [1, 2, 3, 4, 5]})", std::nullopt},
      {"window of wrong type", R"({"config_window": true})", std::nullopt},
      {"x above 32 bits", R"({"git_window": [2147483648, 0, 1, 1]})", std::nullopt},
      {"y below 32 bits", R"({"git_window": [0, -2147483649, 1, 1]})", std::nullopt},
      {"w above 32 bits", R"({"git_window": [0, 0, 4294967296, 1]})", std::nullopt},
      {"negative h", R"({"git_window": [0, 0, 1, -1]})", std::nullopt},
      {"float in an integer field", R"({"git_window": [0, 0, 1.0, 1]})", std::nullopt},
      {"exponent in an integer field", R"({"git_window": [1e0, 0, 1, 1]})", std::nullopt},
      {"three column widths", R"({"git_cols": [150, 360, 120]})", std::nullopt},
      {"five column widths", R"({"git_pick_cols": [1, 2, 3, 4, 5]})", std::nullopt},
      {"null column width", R"({"git_cols": [150, null, 120, 140]})", std::nullopt},
      {"text column width", R"({"git_cols": [150, "360", 120, 140]})", std::nullopt},
      {"nested column width", R"({"git_cols": [[150], 360, 120, 140]})", std::nullopt},
      {"side width as text", R"({"git_side_w": "210"})", std::nullopt},
      {"float overflowing a double", R"({"git_side_w": 1e400})", std::nullopt},
      {"collapsed holding a number", R"({"git_collapsed": [true, 1]})", std::nullopt},
      {"null tabs", R"({"tabs": null})", std::nullopt},
      {"tab that is not a text", R"({"tabs": ["a", 1]})", std::nullopt},
      {"negative active tab", R"({"active_tab": -1})", std::nullopt},
      {"fractional active tab", R"({"active_tab": 1.0})", std::nullopt},
      {"active tab beyond 64 bits", R"({"active_tab": 18446744073709551616})", std::nullopt},
      {"dir that is not a text", R"({"dir": ["/a"]})", std::nullopt},
      {"eleven array values", "[null, null, null, null, null, null, null, [], null, null, null]",
       std::nullopt},
      {"null tabs in array form", "[null, null, null, null, null, null, null, null]", std::nullopt},
      {"number root", "5", std::nullopt},
      {"text root", R"("tabs")", std::nullopt},
      {"trailing garbage", R"({"tabs": []} x)", std::nullopt},
      {"second value", "{}{}", std::nullopt},
      {"trailing form feed", "{}\f", std::nullopt},
      // A crash can leave a file padded with zero bytes; the text then is not one JSON value.
      {"zero bytes after the value", "{\"tabs\": [\"/a\"]}\0\0"s, std::nullopt},
      {"zero byte before trailing garbage", "{}\0{\"tabs\": 1}"s, std::nullopt},
      {"trailing comma", R"({"tabs": [],})", std::nullopt},
      {"comment", "{/* c */}", std::nullopt},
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
    EXPECT_EQ(parse_session(c.text), c.want);
  }
}

TEST(SessionFile, PathIsNextToInitLua) {
  const char* old = std::getenv("XDG_CONFIG_HOME");
  std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
  setenv("XDG_CONFIG_HOME", "/x/conf", 1);
  auto path = session_path();
  if (saved) {
    setenv("XDG_CONFIG_HOME", saved->c_str(), 1);
  } else {
    unsetenv("XDG_CONFIG_HOME");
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
    s.tabs = {"C:\\Users\\\xC3\x85sa\\repo", "/srv/\xE6\x97\xA5\xE6\x9C\xAC", "/x/\"y\"",
              "\xF0\x9F\x98\x80", ""};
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
  write_text(bad, R"({"git_cols": [150, 360, 120], "tabs": ["/repo"]})");
  for (const auto& path : {std::optional<fs::path>(), std::optional<fs::path>(missing),
                           std::optional<fs::path>(folder), std::optional<fs::path>(bad)}) {
    SCOPED_TRACE(path ? path->string() : "no path");
    EXPECT_EQ(load_session(path), Session{});
  }
}

TEST(SessionFile, RewriteDropsOlderAndUnknownKeys) {
  ScratchDir dir;
  const fs::path path = dir.path() / "session.json";
  write_text(path, R"({"window": {"x": 5, "y": 6, "w": 700, "h": 500}, "dir": "/old",
      "from_newer_version": [1, 2], "config_window": [1, 2, 3, 4]})");
  const Session read = load_session(path);
  EXPECT_EQ(read.window, (WindowState{5, 6, 700, 500}));
  EXPECT_EQ(read.dir, "/old");
  save_session(read, path);
  const std::string text = read_text(path);
  EXPECT_EQ(text.find("\"window\""), std::string::npos) << text;
  EXPECT_EQ(text.find("\"dir\""), std::string::npos) << text;
  EXPECT_EQ(text.find("from_newer_version"), std::string::npos) << text;
  EXPECT_EQ(load_session(path).config_window, (WindowState{1, 2, 3, 4}));
}

// Rewriting goes through a new file; the user's file keeps its permissions.
TEST(SessionFile, RewriteKeepsTheFilesMode) {
  ScratchDir dir;
  const fs::path path = dir.path() / "session.json";
  write_text(path, "{}");
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  save_session(Session{}, path);
  EXPECT_EQ(fs::status(path).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(read_text(path), format_session(Session{}));
}

// A session file linked from elsewhere (a dotfiles folder) is written through
// the link, which stays a link.
TEST(SessionFile, WritesThroughASymbolicLink) {
  ScratchDir dir;
  const fs::path real = dir.path() / "dotfiles" / "session.json";
  fs::create_directories(real.parent_path());
  write_text(real, "{}");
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
  write_text(taken / "keep", "x");
  save_session(Session{}, taken);
  EXPECT_TRUE(fs::is_directory(taken));
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir.path())) {
    names.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(names, std::vector<std::string>{"session.json"});
  // The folder cannot be created because a file stands in its way.
  write_text(dir.path() / "file", "x");
  save_session(Session{}, dir.path() / "file" / "session.json");
  EXPECT_EQ(read_text(dir.path() / "file"), "x");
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
         write_text(p, R"({"tabs": ["/repo"]})" + std::string((16 << 20) + 1, ' '));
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
