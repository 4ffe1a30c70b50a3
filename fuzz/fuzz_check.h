#pragma once
// What the fuzz targets share. A broken invariant ends the run the way a memory
// error does (abort), so libFuzzer keeps the input that shows it and prints
// which invariant broke.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>

namespace tolvan::fuzz {

[[noreturn]] inline void fail(std::string_view what) {
  std::fprintf(stderr, "\nbroken invariant: %.*s\n", static_cast<int>(what.size()), what.data());
  std::abort();
}

inline void check(bool holds, std::string_view what) {
  if (!holds) fail(what);
}

// Failures are values in this code base: an exception that leaves a reader is a
// fault of its own, even when the program would catch it further up.
template <class F>
decltype(auto) no_throw(std::string_view reader, F&& f) {
  try {
    return f();
  } catch (const std::exception& e) {
    fail(std::string(reader) + " threw: " + e.what());
  } catch (...) {
    fail(std::string(reader) + " threw a non-standard exception");
  }
}

inline std::string_view as_text(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

}  // namespace tolvan::fuzz
