#pragma once
// Which of SDL's video drivers the program may run on. Without a display SDL
// falls back to drivers that show nothing (offscreen, dummy): the program would
// then run invisibly and keep the single-instance port, so every later start
// would hand its folder to a window nobody can see. Those drivers are taken
// only when the user asks for them by name.
#include <optional>
#include <string>
#include <string_view>

namespace tolvan {

// Whether `driver` (SDL's current video driver) will do, given the value of
// SDL_VIDEODRIVER (none when unset; SDL reads it as a comma-separated list and
// compares names without regard to case).
bool video_driver_usable(std::string_view driver, std::optional<std::string_view> requested);

// The reason given when the driver is refused.
std::string refused_video_driver_message(std::string_view driver);

}  // namespace tolvan
