#include "theme/lua_sandbox.h"

#include <lua.hpp>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "platform/unicode.h"

namespace tolvan {
namespace {

// Everything below that runs inside lua_pcall is a plain C function whose frame
// holds no C++ objects, so a longjmp out of it skips nothing.

struct Bytes {
  const char* data;
  std::size_t size;
};

// Replaces the C searchers of `require` and drops package.loadlib, and keeps
// only absolute entries of package.path: a relative entry ("./?.lua", "?.lua")
// resolves against the current folder, which is often a repository whose files
// must never run as configuration. Drive letters, a leading backslash and "!"
// (the program's folder) are roots on Windows only; elsewhere they are ordinary
// names inside the current folder.
constexpr char kSafeSetup[] = R"lua(
local function refuse() return "\n\tcan't load C modules in safe mode" end
package.searchers[3] = refuse
package.searchers[4] = refuse
package.loadlib = nil
local windows = package.config:sub(1, 1) == "\\"
local function absolute(entry)
  if windows then return entry:find("^[/\\!]") or entry:find("^%a:[/\\]") end
  return entry:find("^/")
end
local kept = {}
for entry in string.gmatch(package.path, "[^;]+") do
  if absolute(entry) then kept[#kept + 1] = entry end
end
package.path = table.concat(kept, ";")
os.exit = function()
  error("os.exit is not allowed in configuration code: it would end tolvan", 2)
end
-- Lua does not check binary chunks: a crafted one reads and writes memory at
-- will and ends the program. Configuration is text, so every way code loads
-- code (load, loadfile, dofile, require's search of package.path) takes text
-- only. An absent environment stays absent: load and loadfile give a chunk
-- the global one then, while an explicit nil gives it none.
local raw_load, raw_loadfile, select = load, loadfile, select
load = function(chunk, name, mode, ...)
  if select("#", ...) > 0 then return raw_load(chunk, name, "t", ...) end
  return raw_load(chunk, name, "t")
end
loadfile = function(file, mode, ...)
  if select("#", ...) > 0 then return raw_loadfile(file, "t", ...) end
  return raw_loadfile(file, "t")
end
dofile = function(file)
  local chunk, err = raw_loadfile(file, "t")
  if not chunk then error(err, 0) end
  return chunk()
end
local searchpath, format = package.searchpath, string.format
package.searchers[2] = function(module)
  local file, not_found = searchpath(module, package.path)
  if not file then return not_found end
  local chunk, err = raw_loadfile(file, "t")
  if not chunk then
    error(format("error loading module '%s' from file '%s':\n\t%s", module, file, err), 0)
  end
  return chunk, file
end
-- Finalizers run with debug hooks off, so one that never ends could not be
-- stopped by the time limit. Only a __gc present when the metatable is set
-- makes an object finalizable, so checking here is enough.
-- Repeating nothing many times copies nothing that many times, inside C where
-- the time limit cannot stop it; the answer is known at once. (A long result
-- is refused before any copying starts: it cannot be allocated.)
local raw_rep, min = string.rep, math.min
string.rep = function(s, n, sep)
  if s == "" and (sep == nil or sep == "") then return raw_rep(s, min(n, 1), sep) end
  return raw_rep(s, n, sep)
end
local raw_setmetatable, rawget, type = setmetatable, rawget, type
setmetatable = function(t, mt)
  if type(mt) == "table" and rawget(mt, "__gc") ~= nil then
    error("__gc metamethods are not allowed in configuration code", 2)
  end
  return raw_setmetatable(t, mt)
end
)lua";

int p_open(lua_State* L) {
  static const luaL_Reg kLibs[] = {
      {LUA_GNAME, luaopen_base},          {LUA_LOADLIBNAME, luaopen_package},
      {LUA_COLIBNAME, luaopen_coroutine}, {LUA_TABLIBNAME, luaopen_table},
      {LUA_IOLIBNAME, luaopen_io},        {LUA_OSLIBNAME, luaopen_os},
      {LUA_STRLIBNAME, luaopen_string},   {LUA_MATHLIBNAME, luaopen_math},
      {LUA_UTF8LIBNAME, luaopen_utf8},
  };
  for (const luaL_Reg& lib : kLibs) {
    luaL_requiref(L, lib.name, lib.func, 1);
    lua_pop(L, 1);
  }
  if (luaL_loadbufferx(L, kSafeSetup, sizeof kSafeSetup - 1, "=tolvan", "t") != LUA_OK)
    return lua_error(L);
  lua_call(L, 0, 0);
  return 0;
}

int p_set_folder(lua_State* L) {
  const Bytes* folder = static_cast<const Bytes*>(lua_touserdata(L, 1));
  lua_getglobal(L, LUA_LOADLIBNAME);
  const int package = lua_gettop(L);
  lua_pushlstring(L, folder->data, folder->size);
  lua_pushliteral(L, "/?.lua;");
  lua_pushlstring(L, folder->data, folder->size);
  lua_pushliteral(L, "/?/init.lua;");
  lua_getfield(L, package, "path");
  lua_concat(L, 5);
  lua_setfield(L, package, "path");
  lua_pushlstring(L, folder->data, folder->size);
  lua_setglobal(L, "config_dir");
  return 0;
}

// Arguments: the table, then the key as a light userdata C string.
int p_get_field(lua_State* L) {
  const char* key = static_cast<const char*>(lua_touserdata(L, 2));
  lua_getfield(L, 1, key);
  return 1;
}

// Arguments: the table, then the index as an integer.
int p_get_index(lua_State* L) {
  lua_geti(L, 1, lua_tointeger(L, 2));
  return 1;
}

// Argument: a number; returns its Lua string form.
int p_to_string(lua_State* L) {
  lua_tolstring(L, 1, nullptr);
  return 1;
}

// Turns any error object into a message with a stack traceback. A non-string
// object is shown through its __tostring, or by its type, as the standalone
// interpreter does.
int message_handler(lua_State* L) {
  const char* msg = lua_tostring(L, 1);
  if (msg == nullptr) {
    if (luaL_callmeta(L, 1, "__tostring") && lua_type(L, -1) == LUA_TSTRING)
      msg = lua_tostring(L, -1);
    else
      msg = lua_pushfstring(L, "(error object is a %s value)", luaL_typename(L, 1));
  }
  luaL_traceback(L, L, msg, 1);
  return 1;
}

std::string copy_string(lua_State* L, int index) {
  std::size_t len = 0;
  const char* s = lua_tolstring(L, index, &len);  // a string already: cannot raise
  return std::string(s, len);
}

std::string conversion_error(std::string_view from, std::string_view to, std::string_view field,
                             std::string_view reason) {
  std::string e = "error converting Lua ";
  e.append(from).append(" to ").append(to).append(" (");
  e.append(field).append(": ").append(reason).append(")");
  return e;
}

// Lua instructions between two looks at the clock.
constexpr int kHookEvery = 1000;

std::string duration_text(std::chrono::milliseconds t) {
  if (t.count() % 1000 == 0) return std::to_string(t.count() / 1000) + " s";
  return std::to_string(t.count()) + " ms";
}

}  // namespace

struct LuaBudget {
  std::size_t used = 0;
  std::size_t limit = 0;
  std::chrono::steady_clock::time_point deadline;
  std::string overtime_message;
  bool overtime = false;
  // Where the code was when its time ran out (`[string "init.lua"]:3: `), as
  // Lua cites a place; filled in by the hook.
  char overtime_where[128] = {};
};

namespace {

// Lua's allocator with a ceiling: growing past the budget fails, which Lua
// reports as a memory error after a full garbage collection. Once the time is
// up, every growth fails. Shrinking and freeing never fail, as Lua requires.
void* limited_alloc(void* ud, void* ptr, std::size_t osize, std::size_t nsize) {
  auto* budget = static_cast<LuaBudget*>(ud);
  // Without a block, osize tells the kind of object, not a size.
  const std::size_t old = ptr != nullptr ? osize : 0;
  if (nsize == 0) {
    std::free(ptr);
    budget->used -= old;
    return nullptr;
  }
  if (nsize > old && (budget->overtime || nsize - old > budget->limit - budget->used))
    return nullptr;
  void* block = std::realloc(ptr, nsize);
  if (block == nullptr) {
    if (nsize > old) return nullptr;
    block = ptr;  // a failed shrink keeps the larger block, which is still valid
  }
  budget->used = budget->used - old + nsize;
  return block;
}

// Runs every kHookEvery instructions and at every call, before the called
// function runs: a call that starts past the time (os.execute, a pattern
// search) is refused, so code past its time starts no new work, and a C call
// under way is stopped as soon as it returns. When the time is up it stops the code
// with a memory error rather than an ordinary one: Lua calls no message
// handler for a memory error, and a handler called from inside a hook would
// run with hooks off, so an xpcall handler that loops could never be stopped.
// From then on every instruction and every call raises again, so code that
// catches the error with pcall and carries on is stopped at its next step.
// The frame holds no C++ objects, so the error's longjmp skips nothing.
void time_hook(lua_State* L, lua_Debug* ar) {
  void* ud = nullptr;
  lua_getallocf(L, &ud);
  auto* budget = static_cast<LuaBudget*>(ud);
  if (!budget->overtime) {
    if (std::chrono::steady_clock::now() < budget->deadline) return;
    // At a call the code that was running is the caller's.
    lua_Debug caller;
    lua_Debug* where = ar;
    if (ar->event == LUA_HOOKCALL || ar->event == LUA_HOOKTAILCALL)
      where = lua_getstack(L, 1, &caller) != 0 ? &caller : nullptr;
    if (where != nullptr && lua_getinfo(L, "Sl", where) != 0 && where->currentline > 0)
      std::snprintf(budget->overtime_where, sizeof budget->overtime_where,
                    "%s:%d: ", where->short_src, where->currentline);
    budget->overtime = true;
    lua_sethook(L, time_hook, LUA_MASKCALL | LUA_MASKCOUNT, 1);
  }
  lua_newuserdatauv(L, 0, 0);  // fails: nothing may grow any more
}

}  // namespace

float to_f32(double v) {
  // Halfway between the largest float and the next power of two: the IEEE
  // rounding boundary between FLT_MAX and infinity.
  constexpr double kOverflow = 0x1.ffffffp+127;
  if (std::isnan(v)) return std::numeric_limits<float>::quiet_NaN();
  if (v >= kOverflow) return std::numeric_limits<float>::infinity();
  if (v <= -kOverflow) return -std::numeric_limits<float>::infinity();
  if (v > std::numeric_limits<float>::max()) return std::numeric_limits<float>::max();
  if (v < -std::numeric_limits<float>::max()) return -std::numeric_limits<float>::max();
  return static_cast<float>(v);
}

LuaSandbox::LuaSandbox(std::string_view name, LuaLimits limits)
    : budget_(std::make_unique<LuaBudget>()) {
  budget_->limit = limits.memory;
  budget_->deadline = limits.deadline.value_or(std::chrono::steady_clock::now() + limits.time);
  budget_->overtime_message = std::string(name) + " ran longer than " + duration_text(limits.time);
  lua_State* L = lua_newstate(limited_alloc, budget_.get());
  if (L == nullptr) {
    setup_error_ = "memory error: cannot create a Lua state";
    return;
  }
  L_ = L;
  // Threads made later by coroutine.create take the hook over.
  lua_sethook(L_, time_hook, LUA_MASKCALL | LUA_MASKCOUNT, kHookEvery);
  lua_pushcfunction(L_, p_open);
  if (auto opened = protected_call(0, 0); !opened) {
    lua_close(L_);
    L_ = nullptr;
    setup_error_ = std::move(opened.error());
  }
}

LuaSandbox::~LuaSandbox() {
  if (L_) lua_close(L_);
}

int LuaSandbox::top() const { return lua_gettop(L_); }
void LuaSandbox::set_top(int index) { lua_settop(L_, index); }
int LuaSandbox::type_at(int index) const { return lua_type(L_, index); }
std::string_view LuaSandbox::type_name_at(int index) const { return luaL_typename(L_, index); }

std::string LuaSandbox::error_text(int status) {
  std::string msg = lua_type(L_, -1) == LUA_TSTRING ? utf8_lossy(copy_string(L_, -1))
                                                    : std::string("(error object is not a string)");
  lua_pop(L_, 1);
  // Whatever error the code ended with once its time was up, the time is why.
  if (budget_->overtime)
    return "runtime error: " + std::string(budget_->overtime_where) + budget_->overtime_message;
  switch (status) {
    case LUA_ERRSYNTAX:
      return "syntax error: " + msg;
    case LUA_ERRMEM:
      return "memory error: " + msg;
    default:
      return "runtime error: " + msg;
  }
}

std::expected<void, std::string> LuaSandbox::protected_call(int nargs, int nresults) {
  const int fn = lua_gettop(L_) - nargs;
  if (!lua_checkstack(L_, 4)) {
    lua_settop(L_, fn - 1);
    return std::unexpected("memory error: Lua stack overflow");
  }
  lua_pushcfunction(L_, message_handler);
  lua_insert(L_, fn);  // the handler goes below the function
  const int status = lua_pcall(L_, nargs, nresults, fn);
  lua_remove(L_, fn);
  if (status == LUA_OK) return {};
  return std::unexpected(error_text(status));
}

std::expected<void, std::string> LuaSandbox::set_module_folder(std::string_view folder) {
  Bytes bytes{folder.data(), folder.size()};
  lua_pushcfunction(L_, p_set_folder);
  lua_pushlightuserdata(L_, &bytes);
  return protected_call(1, 0);
}

std::expected<void, std::string> LuaSandbox::eval_chunk(std::string_view text,
                                                        const char* chunk_name) {
  // lua_load runs the parser in protected mode itself, so it is safe to call here.
  const std::string as_expression = "return " + std::string(text);
  int status = luaL_loadbufferx(L_, as_expression.data(), as_expression.size(), chunk_name, "t");
  if (status != LUA_OK) {
    lua_pop(L_, 1);
    status = luaL_loadbufferx(L_, text.data(), text.size(), chunk_name, "t");
    if (status != LUA_OK) return std::unexpected(error_text(status));
  }
  return protected_call(0, 1);
}

std::expected<void, std::string> LuaSandbox::push_field(int table, const char* key) {
  table = lua_absindex(L_, table);
  lua_pushcfunction(L_, p_get_field);
  lua_pushvalue(L_, table);
  lua_pushlightuserdata(L_, const_cast<char*>(key));
  return protected_call(2, 1);
}

std::expected<void, std::string> LuaSandbox::push_index(int table, std::int64_t i) {
  table = lua_absindex(L_, table);
  lua_pushcfunction(L_, p_get_index);
  lua_pushvalue(L_, table);
  lua_pushinteger(L_, static_cast<lua_Integer>(i));
  return protected_call(2, 1);
}

std::expected<std::string, std::string> LuaSandbox::to_text(int index, std::string_view field) {
  index = lua_absindex(L_, index);
  switch (lua_type(L_, index)) {
    case LUA_TSTRING: {
      std::string s = copy_string(L_, index);
      if (!is_valid_utf8(s))
        return std::unexpected(
            conversion_error("string", "text", field, "the string is not valid UTF-8"));
      return s;
    }
    case LUA_TNUMBER: {
      LuaStackGuard guard(*this);
      lua_pushcfunction(L_, p_to_string);
      lua_pushvalue(L_, index);
      if (auto called = protected_call(1, 1); !called)
        return std::unexpected(std::move(called.error()));
      return copy_string(L_, -1);
    }
    default:
      return std::unexpected(conversion_error(luaL_typename(L_, index), "text", field,
                                              "expected a string or a number"));
  }
}

bool LuaSandbox::to_bool(int index) const { return lua_toboolean(L_, index) != 0; }

std::expected<std::uint64_t, std::string> LuaSandbox::to_unsigned(int index,
                                                                  std::string_view field) {
  index = lua_absindex(L_, index);
  const std::string_view from = luaL_typename(L_, index);
  LuaStackGuard guard(*this);
  int number = index;
  if (lua_type(L_, index) == LUA_TSTRING) {
    std::size_t len = 0;
    const char* s = lua_tolstring(L_, index, &len);
    // lua_stringtonumber reads a C string: a string with a NUL inside stops
    // early and is not a number.
    if (lua_stringtonumber(L_, s) != len + 1)
      return std::unexpected(conversion_error(from, "unsigned integer", field, "not a number"));
    number = lua_gettop(L_);
  } else if (lua_type(L_, index) != LUA_TNUMBER) {
    return std::unexpected(
        conversion_error(from, "unsigned integer", field, "expected a number or a numeric string"));
  }
  if (lua_isinteger(L_, number)) {
    lua_Integer v = lua_tointeger(L_, number);
    if (v < 0)
      return std::unexpected(conversion_error(from, "unsigned integer", field, "negative"));
    return static_cast<std::uint64_t>(v);
  }
  const double v = lua_tonumber(L_, number);
  // 2^64 exactly is the first float past the range; NaN fails both comparisons.
  if (!(v > -1.0 && v < 18446744073709551616.0))
    return std::unexpected(conversion_error(from, "unsigned integer", field, "out of range"));
  return v <= 0.0 ? 0 : static_cast<std::uint64_t>(v);
}

std::expected<float, std::string> LuaSandbox::to_number(int index, std::string_view field) {
  index = lua_absindex(L_, index);
  const std::string_view from = luaL_typename(L_, index);
  if (lua_type(L_, index) == LUA_TNUMBER) return to_f32(lua_tonumber(L_, index));
  if (lua_type(L_, index) == LUA_TSTRING) {
    LuaStackGuard guard(*this);
    std::size_t len = 0;
    const char* s = lua_tolstring(L_, index, &len);
    if (lua_stringtonumber(L_, s) == len + 1) return to_f32(lua_tonumber(L_, -1));
    return std::unexpected(conversion_error(from, "number", field, "not a number"));
  }
  return std::unexpected(
      conversion_error(from, "number", field, "expected a number or a numeric string"));
}

std::expected<std::optional<std::string>, std::string> LuaSandbox::read_text(
    int table, const char* key, std::string_view field) {
  LuaStackGuard guard(*this);
  if (auto pushed = push_field(table, key); !pushed)
    return std::unexpected(std::move(pushed.error()));
  if (lua_isnil(L_, -1)) return std::nullopt;
  auto text = to_text(-1, field);
  if (!text) return std::unexpected(std::move(text.error()));
  return std::move(*text);
}

std::expected<std::optional<bool>, std::string> LuaSandbox::read_bool(int table, const char* key) {
  LuaStackGuard guard(*this);
  if (auto pushed = push_field(table, key); !pushed)
    return std::unexpected(std::move(pushed.error()));
  if (lua_isnil(L_, -1)) return std::nullopt;
  return to_bool(-1);
}

std::expected<std::optional<std::uint64_t>, std::string> LuaSandbox::read_unsigned(
    int table, const char* key, std::string_view field) {
  LuaStackGuard guard(*this);
  if (auto pushed = push_field(table, key); !pushed)
    return std::unexpected(std::move(pushed.error()));
  if (lua_isnil(L_, -1)) return std::nullopt;
  auto v = to_unsigned(-1, field);
  if (!v) return std::unexpected(std::move(v.error()));
  return *v;
}

std::expected<std::optional<float>, std::string> LuaSandbox::read_number(int table, const char* key,
                                                                         std::string_view field) {
  LuaStackGuard guard(*this);
  if (auto pushed = push_field(table, key); !pushed)
    return std::unexpected(std::move(pushed.error()));
  if (lua_isnil(L_, -1)) return std::nullopt;
  auto v = to_number(-1, field);
  if (!v) return std::unexpected(std::move(v.error()));
  return *v;
}

}  // namespace tolvan
