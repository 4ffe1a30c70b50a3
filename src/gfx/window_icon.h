#pragma once
// The program icon on tolvan's windows: one embedded 256 by 256 PNG, scaled to
// the sizes the system asks for.
#include <cstdint>
#include <expected>
#include <span>
#include <string>

#include "platform/shell/window.h"

namespace tolvan {

// The embedded program icon as a `size` by `size` RGBA icon. The image is decoded
// and resampled anew on every call (a window's creation decodes it once for
// both its sizes, so nothing is kept). The error says which step failed: the image does not decode,
// or it cannot be resized (`size` 0 among them).
std::expected<Icon, std::string> load_window_icon(std::uint32_t size);

// As load_window_icon, from the given PNG bytes instead of the embedded file.
std::expected<Icon, std::string> load_window_icon(std::span<const unsigned char> png,
                                                  std::uint32_t size);

// `attributes` with the small icon (32 px: title area and task switcher) and the
// large icon (256 px: taskbar) set from the program icon. An icon that cannot be
// made leaves its attribute empty; the window is then created without it.
WindowAttributes window_attributes_with_icons(WindowAttributes attributes);

}  // namespace tolvan
