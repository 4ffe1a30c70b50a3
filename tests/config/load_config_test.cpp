/*
 * Tests how init.lua is turned into a Config: load_config_file runs the file as Lua and returns
 * the config with an optional error text, while CapturedWarnings collects the lines written as
 * warnings. ConfigFolder gives each test a scratch folder, writes files into it and loads its
 * init.lua. The tests cover which file shapes yield options and which yield the defaults,
 * unreadable files that fall back silently, and Lua errors that give the defaults, an error text
 * and exactly one warning line. They also check that require searches only the configuration
 * folder, that the native loaders and debug library are gone, and where config_path points.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "config/load_config.h"
#include "config_fixture.h"
#include "theme/warnings.h"

namespace tolvan {
namespace {

using testing::ConfigFolder;
using testing::ScopedEnv;
using testing::starts_with;

// Loads of whole init.lua files that end in the defaults or a few options.
TEST(LoadConfig, FileShapes) {
  // cursor_blink is the one option these cases check; nullopt means the load must equal the plain
  // defaults.
  struct Case {
    const char* name;
    std::string text;
    std::optional<bool> cursor_blink;
  };
  // Only the first returned value counts, so "return nil, {...}" yields the defaults, while a
  // table reached through __index is read like a plain one.
  const Case cases[] = {
      {"empty file", "", std::nullopt},
      {"bare table without return", "{ cursor_blink = false }", false},
      {"bare table after a comment", "-- settings\n{\n  cursor_blink = false,\n}\n", false},
      {"ordinary chunk", "local t = {}\nt.cursor_blink = false\nreturn t\n", false},
      {"returns a number", "return 42", std::nullopt},
      {"returns nothing", "local x = 1", std::nullopt},
      {"returns nil then a table", "return nil, { cursor_blink = false }", std::nullopt},
      {"index metamethod honoured",
       "return setmetatable({}, { __index = function(_, k)\n"
       "  if k == 'cursor_blink' then return false end\nend })",
       false},
  };
  // Each case gets a fresh folder and warning capture, so no file or warning leaks from one case
  // into the next.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ConfigFolder folder;
    CapturedWarnings warnings;
    auto got = folder.load(c.text);
    // The streamed *got.error is only evaluated when the expectation fails, that is when an error
    // is present.
    EXPECT_FALSE(got.error.has_value()) << *got.error;
    // The expected config is the default Config with only cursor_blink replaced.
    Config want;
    want.cursor_blink = c.cursor_blink;
    EXPECT_EQ(got.config, want);
    EXPECT_EQ(warnings.text(), "");
  }
}

// A missing file, bytes that are not UTF-8, and a folder in the file's place all give the defaults
// with no error and no warning.
TEST(LoadConfig, UnreadableFilesGiveDefaultsSilently) {
  ConfigFolder folder;
  CapturedWarnings warnings;
  // No file at all.
  auto missing = load_config_file(folder.init_lua());
  EXPECT_EQ(missing.config, Config::defaults());
  EXPECT_FALSE(missing.error);
  // Bytes that are not UTF-8, though the Lua would run.
  auto latin1 = folder.load("return { ui_font = 'Caf\xe9' }");
  EXPECT_EQ(latin1.config, Config::defaults());
  EXPECT_FALSE(latin1.error);
  // A folder where the file should be.
  std::filesystem::remove(folder.init_lua());
  std::filesystem::create_directory(folder.init_lua());
  auto dir = load_config_file(folder.init_lua());
  EXPECT_EQ(dir.config, Config::defaults());
  EXPECT_FALSE(dir.error);
  EXPECT_EQ(warnings.text(), "");
}

// Lua errors: the defaults, the error text, and one config-error line.
TEST(LoadConfig, LuaErrors) {
  // find("") returns 0, so an empty error_part matches any error text.
  struct Case {
    const char* name;
    std::string text;
    std::string error_start;
    std::string error_part;  // also somewhere in the text
  };
  // The binary case builds its std::string with an explicit length of 6 because it holds a NUL
  // byte, which would end a C string early.
  const Case cases[] = {
      // The expression form fails near 'local' on line 1; the message must come
      // from the ordinary chunk, which fails on line 3.
      {"syntax error", "local t = {\n  a = 1,\n  b = = 2,\n}\nreturn t\n",
       "syntax error: [string \"init.lua\"]:3: unexpected symbol near '='", ""},
      {"unfinished table", "{ cursor_blink = false",
       "syntax error: [string \"init.lua\"]:1:", "expected"},
      {"runtime error", "local x = 1\nerror('boom')\n",
       "runtime error: [string \"init.lua\"]:2: boom", "\nstack traceback:\n"},
      {"error with a table", "error({})", "runtime error: (error object is a table value)", ""},
      {"error with nil", "error()", "runtime error: (error object is a nil value)", ""},
      {"error with __tostring",
       "error(setmetatable({}, { __tostring = function() return 'custom text' end }))",
       "runtime error: custom text", ""},
      {"error with a number", "error(42, 0)", "runtime error: 42", ""},
      {"error in a metamethod while reading",
       "return setmetatable({}, { __index = function(_, k) error('no ' .. k, 0) end })",
       "runtime error: no theme", ""},
      {"binary chunk refused", std::string("\x1bLua\x54\x00", 6), "syntax error:", "binary"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ConfigFolder folder;
    CapturedWarnings warnings;
    auto got = folder.load(c.text);
    EXPECT_EQ(got.config, Config::defaults());
    // ASSERT rather than EXPECT, so the lines below never dereference an empty error.
    ASSERT_TRUE(got.error.has_value());
    EXPECT_TRUE(starts_with(*got.error, c.error_start)) << *got.error;
    EXPECT_NE(got.error->find(c.error_part), std::string::npos) << *got.error;
    // Exactly one warning line per failed load, made of the prefix, the init.lua path and the same
    // error text.
    ASSERT_EQ(warnings.lines().size(), 1u);
    EXPECT_EQ(warnings.lines()[0],
              "tolvan: config error in " + folder.init_lua().string() + ": " + *got.error + "\n");
  }
}

// Module names resolve inside the configuration folder: "settings" finds settings.lua or
// settings/init.lua, and "themes.mine" finds themes/mine.lua.
TEST(LoadConfig, RequireFindsModulesNextToInitLua) {
  struct Case {
    const char* name;
    const char* module_path;
    const char* module_text;
    const char* init;
  };
  const Case cases[] = {
      {"module file", "settings.lua", "return { ui_font = 'From Module' }",
       "return require('settings')"},
      {"folder module", "settings/init.lua", "return { ui_font = 'From Module' }",
       "return require('settings')"},
      {"nested module", "themes/mine.lua", "return { ui_font = 'From Module' }",
       "return require('themes.mine')"},
      {"module reads config_dir", "settings.lua",
       "return { ui_font = (config_dir:gsub('^.*/', 'From ')) }", "return require('settings')"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ConfigFolder folder;
    folder.write(c.module_path, c.module_text);
    auto got = folder.load(c.init);
    ASSERT_FALSE(got.error) << *got.error;
    // gsub strips everything up to the last '/', leaving the folder's last component, so the
    // folder must be named tolvan; the extra parentheses keep only gsub's first result and drop
    // its count.
    const std::string want =
        c.name == std::string("module reads config_dir") ? "From tolvan" : "From Module";
    EXPECT_EQ(got.config.ui_font, want);
  }
}

// config_dir must equal the folder path exactly, with no separator appended.
TEST(LoadConfig, ConfigDirIsTheFolderWithoutTrailingSlash) {
  ConfigFolder folder;
  auto got = folder.load("return { ui_font = config_dir }");
  ASSERT_FALSE(got.error) << *got.error;
  EXPECT_EQ(got.config.ui_font, folder.dir().string());
}

#ifndef _WIN32
// A backslash is an ordinary character of a POSIX file name, not a separator: the
// folder keeps it, so config_dir is exact and modules are still found there.
TEST(LoadConfig, BackslashInAPosixFolderNameIsKept) {
  // The backslash sits in a parent folder, so both config_dir and the module search path have to
  // carry it unchanged.
  ConfigFolder scratch;
  const auto dir = scratch.root() / "a\\b" / "tolvan";
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "opts.lua") << "return { ui_font = config_dir }";
  std::ofstream(dir / "init.lua") << "return require('opts')";
  auto got = load_config_file(dir / "init.lua");
  ASSERT_FALSE(got.error) << *got.error;
  EXPECT_EQ(got.config.ui_font, dir.string());
}
#endif

// The module's syntax error surfaces through require as a runtime error, and the whole load still
// falls back to the defaults with one warning.
TEST(LoadConfig, ErrorInARequiredModuleIsAConfigError) {
  ConfigFolder folder;
  folder.write("broken.lua", "return {");
  CapturedWarnings warnings;
  auto got = folder.load("return require('broken')");
  EXPECT_EQ(got.config, Config::defaults());
  ASSERT_TRUE(got.error);
  EXPECT_TRUE(starts_with(*got.error, "runtime error: error loading module 'broken'"))
      << *got.error;
  EXPECT_EQ(warnings.lines().size(), 1u);
}

TEST(LoadConfig, NoCompiledModulesAndNoDebugLibrary) {
  ConfigFolder folder;
  // Not a real shared object: it must never be opened at all.
  folder.write("native.so", "not an ELF file");
  struct Case {
    const char* init;
    const char* ui_font;
  };
  const Case cases[] = {
      {"return { ui_font = type(package.loadlib) }", "nil"},
      {"return { ui_font = type(debug) }", "nil"},
      {"return { ui_font = select(2, pcall(require, 'debug')):match('not found') }", "not found"},
      {"package.cpath = config_dir .. '/?.so'\n"
       "local ok, err = pcall(require, 'native')\n"
       "return { ui_font = (not ok and err:find(\"\\n\\tcan't load C modules in safe mode\", 1,"
       " true)) and 'refused' or err }",
       "refused"},
      // Both C searchers answer with the same message, whole, line break and tab included.
      {"return { ui_font = package.searchers[3]('native') .. '|' .. "
       "package.searchers[4]('native.sub') }",
       "\n\tcan't load C modules in safe mode|\n\tcan't load C modules in safe mode"},
      {"return { ui_font = type(io.open) .. type(os.time) .. type(utf8.char) .. "
       "type(coroutine.wrap) .. type(table.concat) .. type(math.floor) .. type(string.rep) }",
       "functionfunctionfunctionfunctionfunctionfunctionfunction"},
  };
  // One folder serves every case, so native.so stays beside init.lua throughout.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.init);
    auto got = folder.load(c.init);
    ASSERT_FALSE(got.error) << *got.error;
    EXPECT_EQ(got.config.ui_font, c.ui_font);
  }
}

// Restores the working folder when it goes out of scope.
class ScopedChdir {
 public:
  // The old folder is saved before the change, so the destructor can go back to it even when the
  // test fails midway.
  explicit ScopedChdir(const std::filesystem::path& to) : old_(std::filesystem::current_path()) {
    std::filesystem::current_path(to);
  }
  ~ScopedChdir() { std::filesystem::current_path(old_); }

 private:
  std::filesystem::path old_;
};

// evil.lua and evil/init.lua in the current folder would create the marker file if they ever ran.
TEST(LoadConfig, RequireNeverRunsCodeFromTheCurrentFolder) {
  ConfigFolder config;
  ConfigFolder repo;  // stands for a repository the program was started in
  const auto marker = repo.root() / "ran";
  const std::string evil = "io.open('" + marker.string() + "', 'w'):close()\nreturn {}";
  std::filesystem::create_directories(repo.root() / "evil");
  std::ofstream(repo.root() / "evil.lua") << evil;
  std::ofstream(repo.root() / "evil" / "init.lua") << evil;
  // nullptr leaves LUA_PATH_5_4 unset; the second entry puts current-folder patterns first, and
  // ";;" appends the default path.
  std::vector<const char*> lua_paths = {nullptr, "./?.lua;?.lua;./?/init.lua;;"};
#ifndef _WIN32
  // Outside Windows, "!" is not the program's folder and "c:" or a leading
  // backslash names no root: such entries resolve against the current folder too.
  for (const char* sub : {"!", "c:"}) {
    std::filesystem::create_directories(repo.root() / sub);
    std::ofstream(repo.root() / sub / "evil.lua") << evil;
  }
  std::ofstream(repo.root() / "\\evil.lua") << evil;
  lua_paths.push_back("!/?.lua;c:/?.lua;\\?.lua;;");
#endif
  // The chdir comes after the files are written and lasts until the test ends, across every path
  // tried.
  ScopedChdir cd(repo.root());
  for (const char* lua_path : lua_paths) {
    SCOPED_TRACE(lua_path ? lua_path : "default path");
    ScopedEnv env("LUA_PATH_5_4", lua_path);
    CapturedWarnings warnings;
    auto got = config.load("return require('evil')");
    ASSERT_TRUE(got.error);
    EXPECT_NE(got.error->find("module 'evil' not found"), std::string::npos) << *got.error;
    // The marker's absence shows that no current-folder module ran, beyond the not-found error
    // itself.
    EXPECT_FALSE(std::filesystem::exists(marker));
    // The configuration folder is still searched.
    config.write("evil.lua", "return { ui_font = 'mine' }");
    auto own = config.load("return require('evil')");
    std::filesystem::remove(config.dir() / "evil.lua");
    ASSERT_FALSE(own.error) << *own.error;
    EXPECT_EQ(own.config.ui_font, "mine");
  }
}

// The second load sees the rewritten module, so require's cache does not carry over from one load
// to the next.
TEST(LoadConfig, ModulesAreLoadedAfreshOnEveryCall) {
  ConfigFolder folder;
  folder.write("opts.lua", "return { ui_font = 'one' }");
  EXPECT_EQ(folder.load("return require('opts')").config.ui_font, "one");
  folder.write("opts.lua", "return { ui_font = 'two' }");
  EXPECT_EQ(folder.load("return require('opts')").config.ui_font, "two");
}

// The bad colour is warned about before ui_font = true fails the load, and that earlier warning
// stays written ahead of the config-error line.
TEST(LoadConfig, MessagesBeforeAnErrorStayWritten) {
  ConfigFolder folder;
  CapturedWarnings warnings;
  auto got = folder.load("return { theme = { bg = '#zz' }, ui_font = true }");
  EXPECT_EQ(got.config, Config::defaults());
  ASSERT_TRUE(got.error);
  ASSERT_EQ(warnings.lines().size(), 2u);
  EXPECT_EQ(warnings.lines()[0], "tolvan: bad color for 'bg': \"#zz\"\n");
  EXPECT_TRUE(starts_with(warnings.lines()[1], "tolvan: config error in "));
}

// config_path appends tolvan/init.lua to XDG_CONFIG_HOME and has no answer when both it and HOME
// are unset.
TEST(ConfigPath, FollowsTheApplicationDataFolder) {
  {
    ScopedEnv xdg("XDG_CONFIG_HOME", "/x/conf");
    EXPECT_EQ(config_path(), std::filesystem::path("/x/conf/tolvan/init.lua"));
  }
  {
    ScopedEnv xdg("XDG_CONFIG_HOME", nullptr);
    ScopedEnv home("HOME", nullptr);
    EXPECT_EQ(config_path(), std::nullopt);
    CapturedWarnings warnings;
    // With no path at all, load_config gives the defaults silently, just as it does for a missing
    // file.
    auto got = load_config();
    EXPECT_EQ(got.config, Config::defaults());
    EXPECT_FALSE(got.error);
    EXPECT_EQ(warnings.text(), "");
  }
  {
    ConfigFolder folder;
    folder.write("init.lua", "{ ui_font = 'Found' }");
    // The folder's root serves as XDG_CONFIG_HOME because its tolvan subfolder holds init.lua; the
    // bare-table form is accepted here as well.
    ScopedEnv xdg("XDG_CONFIG_HOME", folder.root().c_str());
    EXPECT_EQ(load_config().config.ui_font, "Found");
  }
}

}  // namespace
}  // namespace tolvan
