// init.lua's text run as load_config_file runs it once the file is read: valid
// UTF-8 only, a fresh state with the configuration limits, the module folder
// set to init.lua's folder (an empty scratch folder here), the chunk named
// "init.lua", and read_config over the table it returns. The target takes the
// steps one by one only to run the chunk in the fuzz sandbox with a short clock.
//
// Invariants: nothing throws and no Lua error unwinds past the reader; every
// read leaves the Lua stack as it found it; an error text is valid UTF-8; a
// theme the configuration names or builds keeps the promises of
// theme_from_table; every key chord binds an action to a key that can be
// pressed; every warning is one well-formed line.
#include <stdlib.h>
#include <lua.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <expected>
#include <filesystem>
#include <string>

#include "config/load_config.h"
#include "fuzz_check.h"
#include "lua_fuzz.h"

namespace {

using namespace tolvan;
using fuzz::check;

std::string g_module_folder;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char pattern[] = "/tmp/tolvan-fuzz-init-lua-XXXXXX";
  if (::mkdtemp(pattern) == nullptr) fuzz::fail("no scratch folder for init.lua's modules");
  g_module_folder = pattern;
  std::atexit([] {
    std::error_code ec;
    std::filesystem::remove(g_module_folder, ec);
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = fuzz::as_text(data, size);
  // The program never runs a file that is not UTF-8.
  if (!is_valid_utf8(text)) return 0;
  CapturedWarnings warnings;
  fuzz::no_throw("init.lua", [&] {
    const LuaLimits limits = fuzz::fuzz_lua_limits();
    LuaSandbox env("init.lua", limits);
    if (!env.ok()) return;
    if (!fuzz::enter_lua_sandbox(env, limits)) return;
    if (const auto set = env.set_module_folder(g_module_folder); !set) {
      check(is_valid_utf8(set.error()), "a Lua error text is valid UTF-8");
      return;
    }
    if (const auto ran = env.eval_chunk(text, "init.lua"); !ran) {
      check(is_valid_utf8(ran.error()), "a Lua error text is valid UTF-8");
      check(env.top() == 0, "a failed chunk leaves nothing on the stack");
      return;
    }
    check(env.top() == 1, "a chunk leaves its one result");
    if (env.type_at(-1) != LUA_TTABLE) return;
    Config config;
    const std::expected<void, std::string> read = read_config(env, -1, config);
    check(env.top() == 1, "reading the configuration leaves the stack as it was");
    if (!read) {
      check(is_valid_utf8(read.error()), "a configuration error text is valid UTF-8");
      return;
    }
    if (config.theme) fuzz::check_theme(*config.theme);
    if (config.ui_font) check(is_valid_utf8(*config.ui_font), "a font name is valid UTF-8");
    for (const KeyChord& k : config.keys) {
      check(k.action != KeyAction::None && static_cast<std::size_t>(k.action) < kKeyActionCount,
            "a chord binds an action");
      check(k.key != 0 && k.key <= 0x10FFFF && !(k.key >= 0xD800 && k.key <= 0xDFFF),
            "a chord's key is a character");
    }
  });
  fuzz::check_warnings(warnings);
  return 0;
}
