#include "platform/shell/x11_maximized.h"

#include <SDL_syswm.h>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <dlfcn.h>
#endif

namespace tolvan {

std::optional<bool> x11_window_maximized(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  if (!window) return std::nullopt;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return std::nullopt;
  // libX11 is already loaded by SDL; it is looked up at run time so the program
  // does not link X11 itself.
  void* lib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
  if (!lib) return std::nullopt;
  using InternAtom = Atom (*)(Display*, const char*, Bool);
  using GetProperty = int (*)(Display*, ::Window, Atom, long, long, Bool, Atom, Atom*, int*,
                              unsigned long*, unsigned long*, unsigned char**);
  using Free = int (*)(void*);
  auto intern = reinterpret_cast<InternAtom>(dlsym(lib, "XInternAtom"));
  auto get = reinterpret_cast<GetProperty>(dlsym(lib, "XGetWindowProperty"));
  auto release = reinterpret_cast<Free>(dlsym(lib, "XFree"));
  std::optional<bool> result;
  if (intern && get && release) {
    Display* d = info.info.x11.display;
    const Atom state = intern(d, "_NET_WM_STATE", False);
    const Atom vertical = intern(d, "_NET_WM_STATE_MAXIMIZED_VERT", False);
    const Atom horizontal = intern(d, "_NET_WM_STATE_MAXIMIZED_HORZ", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (get(d, info.info.x11.window, state, 0, 1024, False, XA_ATOM, &type, &format, &count, &after,
            &data) == Success) {
      // Without the property (no window manager keeps it) SDL's own state holds.
      if (type == XA_ATOM && format == 32) {
        bool v = false, h = false;
        // Format-32 properties come back as an array of longs.
        const auto* atoms = reinterpret_cast<const long*>(data);
        for (unsigned long i = 0; data && i < count; ++i) {
          v = v || static_cast<Atom>(atoms[i]) == vertical;
          h = h || static_cast<Atom>(atoms[i]) == horizontal;
        }
        result = v && h;
      }
      if (data) release(data);
    }
  }
  dlclose(lib);
  return result;
#else
  (void)window;
  return std::nullopt;
#endif
}

}  // namespace tolvan
