#include "platform/shell/video_driver.h"

#include <algorithm>
#include <cctype>

namespace tolvan {
namespace {

bool same_name(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) ==
           std::tolower(static_cast<unsigned char>(y));
  });
}

}  // namespace

bool video_driver_usable(std::string_view driver, std::optional<std::string_view> requested) {
  if (!same_name(driver, "offscreen") && !same_name(driver, "dummy")) return true;
  if (!requested) return false;
  std::string_view list = *requested;
  while (!list.empty()) {
    const std::size_t comma = list.find(',');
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
