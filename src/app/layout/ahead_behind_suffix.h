#pragma once
// The ahead/behind mark drawn after the current branch's name.
#include <cstdint>
#include <string>

namespace tolvan {

// Empty when both are 0; otherwise " ↑<ahead>" when ahead, then " ↓<behind>" when
// behind, in decimal with nothing else between them.
std::string ahead_behind_suffix(std::uint32_t ahead, std::uint32_t behind);

}  // namespace tolvan
