/*
 * Decides whether the video driver SDL picked may be used, and words the error when it may not.
 * The offscreen and dummy drivers show nothing, so they pass only when named in the requested
 * list; every other driver passes.
 */
#include "platform/shell/video_driver.h"

#include "platform/unicode.h"

namespace tolvan {
namespace {

// SDL compares driver names without case.
bool same_name(std::string_view a, std::string_view b) { return ascii_lower(a) == ascii_lower(b); }

}  // namespace

// With driver "dummy" and requested "x11,Dummy", "x11" fails and "Dummy" matches without case. A
// missing or empty list refuses.
bool video_driver_usable(std::string_view driver, std::optional<std::string_view> requested) {
  if (!same_name(driver, "offscreen") && !same_name(driver, "dummy")) return true;
  if (!requested) return false;
  std::string_view list = *requested;
  while (!list.empty()) {
    const std::size_t comma = list.find(',');
    // For the last entry comma is npos, so substr takes the rest.
    if (same_name(list.substr(0, comma), driver)) return true;
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  return false;
}

std::string refused_video_driver_message(std::string_view driver) {
  const std::string name(driver);
  return "no display to show a window on (SDL found only its " + name +
         " video driver; set DISPLAY, or SDL_VIDEODRIVER=" + name + " to run without a display)";
}

}  // namespace tolvan
