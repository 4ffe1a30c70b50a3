/*
 * Builds the arrow-and-count suffix for ahead and behind commits.
 */
#include "app/layout/ahead_behind_suffix.h"

namespace tolvan {

std::string ahead_behind_suffix(std::uint32_t ahead, std::uint32_t behind) {
  std::string out;
  if (ahead > 0) out += " \u2191" + std::to_string(ahead);
  if (behind > 0) out += " \u2193" + std::to_string(behind);
  return out;
}

}  // namespace tolvan
