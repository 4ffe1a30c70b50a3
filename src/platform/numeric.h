#pragma once
// The one conversion from floats to integers used wherever a float from a file,
// Lua or geometry becomes a count, index or size: never undefined behaviour.
#include <cmath>
#include <limits>

namespace tolvan {

// NaN gives 0, values beyond the type's range saturate, others truncate toward zero.
template <typename Int>
Int saturating_cast(double value) {
  static_assert(std::numeric_limits<Int>::is_integer);
  if (std::isnan(value)) return 0;
  constexpr double kLo = static_cast<double>(std::numeric_limits<Int>::min());
  // max() may not be exact as a double (it rounds up to 2^N), so compare with >=.
  constexpr double kHi = static_cast<double>(std::numeric_limits<Int>::max());
  if (value <= kLo) return std::numeric_limits<Int>::min();
  if (value >= kHi) return std::numeric_limits<Int>::max();
  return static_cast<Int>(value);
}

}  // namespace tolvan
