#pragma once
// A Lua 5.4 state for reading configuration, and reads of its values that never
// let a Lua error unwind C++ frames.
//
// Lua here is built as C, so raising an error is a longjmp that would skip the
// destructors of every C++ object between the error and its lua_pcall. Every
// operation that may raise (running a chunk, a field read that can reach an
// __index metamethod, turning a number into text, any allocation inside Lua)
// therefore runs inside lua_pcall in a small C function whose frame holds no
// C++ objects; only a status and plain values come back out.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

struct lua_State;

namespace tolvan {

// What configuration code may use. Code that never ends, ends the process or
// eats memory would take the whole program with it: past its time the code stops
// with "<name> ran longer than 2 s", an allocation past the memory budget fails
// as a Lua memory error, and os.exit raises an error instead of ending the
// program. The time is checked between Lua instructions, so one C call that
// does not return (a pattern search that backtracks for minutes, os.execute)
// is stopped only once it returns: init.lua therefore runs on a thread of its
// own that nobody waits for past its time (config/pending_config.h).
struct LuaLimits {
  // Counted from the creation of the state, over everything run in it.
  std::chrono::milliseconds time{2000};
  // When set, the time runs out here instead: a caller that waits for the code
  // only until a deadline of its own has it stop a little earlier, so code that
  // runs too long still reports the line it was on. The error still names `time`.
  std::optional<std::chrono::steady_clock::time_point> deadline{};
  std::size_t memory = std::size_t{256} << 20;
};

// The allocator's and the time hook's bookkeeping for one state.
struct LuaBudget;

class LuaSandbox {
 public:
  // A fresh state with every standard library but debug; compiled (C) modules
  // are refused ("can't load C modules in safe mode", package.loadlib removed),
  // and the relative entries of the inherited package.path (such as "./?.lua")
  // are dropped, so `require` never runs code from the current folder, which is
  // often a repository. Code loads only text chunks (load, loadfile, dofile and
  // require refuse binary ones, which Lua does not check). `name` names the code
  // in the time-limit error.
  explicit LuaSandbox(std::string_view name = "init.lua", LuaLimits limits = {});
  ~LuaSandbox();
  LuaSandbox(const LuaSandbox&) = delete;
  LuaSandbox& operator=(const LuaSandbox&) = delete;

  // False when the state could not be set up; setup_error() tells why.
  bool ok() const { return L_ != nullptr; }
  const std::string& setup_error() const { return setup_error_; }
  lua_State* state() const { return L_; }

  // package.path becomes "<folder>/?.lua;<folder>/?/init.lua;" followed by its
  // previous value, and the global config_dir holds `folder`. Error text on failure.
  std::expected<void, std::string> set_module_folder(std::string_view folder);

  // Compiles `text` (text chunks only) first as an expression ("return " followed
  // by the text), so a file holding only a table constructor works, then as an
  // ordinary chunk; runs it and leaves its first result on the stack. On failure
  // nothing is pushed and the error text begins "syntax error: " or
  // "runtime error: " (followed by Lua's message and a stack traceback).
  std::expected<void, std::string> eval_chunk(std::string_view text, const char* chunk_name);

  int top() const;
  void set_top(int index);
  // lua_type of the value at `index` (LUA_TNIL, LUA_TTABLE, ...).
  int type_at(int index) const;
  std::string_view type_name_at(int index) const;

  // Pushes table[key] or table[i] by ordinary indexing (metamethods honoured).
  // On error nothing is pushed and the error text is returned.
  std::expected<void, std::string> push_field(int table, const char* key);
  std::expected<void, std::string> push_index(int table, std::int64_t i);

  // The conversion rules of configuration values, applied to the value at
  // `index`. `field` names the value in error texts, which read "error converting
  // Lua <type> to <target> (<field>: <reason>)".
  //   text: a string (valid UTF-8) or a number in its Lua string form.
  //   bool: Lua truth; never fails.
  //   unsigned: an integer >= 0; a float in (-1, 2^64) truncated toward zero; a
  //             string that Lua converts to such a number.
  //   number: a number or numeric string, as a 32-bit float with no range check
  //           (finite values beyond the float range become infinities).
  // Each gives the value, or the text of the Lua error that stopped the read.
  std::expected<std::string, std::string> to_text(int index, std::string_view field);
  bool to_bool(int index) const;
  std::expected<std::uint64_t, std::string> to_unsigned(int index, std::string_view field);
  std::expected<float, std::string> to_number(int index, std::string_view field);

  // table[key] read and converted; nil gives an empty optional.
  std::expected<std::optional<std::string>, std::string> read_text(int table, const char* key,
                                                                   std::string_view field);
  std::expected<std::optional<bool>, std::string> read_bool(int table, const char* key);
  std::expected<std::optional<std::uint64_t>, std::string> read_unsigned(int table, const char* key,
                                                                         std::string_view field);
  std::expected<std::optional<float>, std::string> read_number(int table, const char* key,
                                                               std::string_view field);

 private:
  // Calls the C function pushed below its `nargs` arguments in protected mode;
  // the error text on failure (nothing left on the stack then).
  std::expected<void, std::string> protected_call(int nargs, int nresults);
  std::string error_text(int status);

  std::unique_ptr<LuaBudget> budget_;
  lua_State* L_ = nullptr;
  std::string setup_error_;
};

// Restores the Lua stack to its height at construction when it goes out of scope.
class LuaStackGuard {
 public:
  explicit LuaStackGuard(LuaSandbox& env) : env_(env), top_(env.top()) {}
  ~LuaStackGuard() { env_.set_top(top_); }
  LuaStackGuard(const LuaStackGuard&) = delete;
  LuaStackGuard& operator=(const LuaStackGuard&) = delete;

 private:
  LuaSandbox& env_;
  int top_;
};

// A 64-bit float as the nearest 32-bit float; finite values beyond the 32-bit
// range saturate to infinity the way IEEE rounding does, instead of being
// undefined behaviour. NaN stays NaN.
float to_f32(double v);

}  // namespace tolvan
