#pragma once
// Whether the window manager holds an X11 window maximised, read from the
// window's _NET_WM_STATE. SDL 2.26 keeps its own copy of that state and loses it
// when an iconified window is mapped again (the map is reported as a restore),
// while the window manager keeps the window maximised; the property is the
// window manager's own record.
#include <SDL.h>

#include <optional>

namespace tolvan {

// None when the window is not an X11 window or has no such property (no
// window manager keeps one).
std::optional<bool> x11_window_maximized(SDL_Window* window);

}  // namespace tolvan
