#pragma once
// The stored geometry of one top-level window: what session.json keeps of the Git
// window and of the configuration editor.
#include <cstdint>

namespace tolvan {

struct WindowState {
  std::int32_t x = 0;   // outer left edge, physical pixels
  std::int32_t y = 0;   // outer top edge, physical pixels
  std::uint32_t w = 0;  // client width, logical pixels
  std::uint32_t h = 0;  // client height, logical pixels

  bool operator==(const WindowState&) const = default;
};

}  // namespace tolvan
