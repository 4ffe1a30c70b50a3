#include "platform/shell/x11_errors.h"

#include <SDL_syswm.h>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xproto.h>
#include <dlfcn.h>

#include <atomic>
#endif

namespace tolvan {

#if defined(SDL_VIDEO_DRIVER_X11)
namespace {

using ErrorHandler = int (*)(Display*, XErrorEvent*);
std::atomic<ErrorHandler> g_previous{nullptr};

int lost_wakeups_tolerated(Display* display, XErrorEvent* error) {
  if (error->error_code == BadWindow && error->request_code == X_SendEvent) return 0;
  const ErrorHandler previous = g_previous.load();
  return previous ? previous(display, error) : 0;
}

}  // namespace

void tolerate_lost_x11_wakeups() {
  // Loaded here, before SDL loads it, and looked up at run time, so the program
  // does not link X11 itself; the handle stays open while the handler may run.
  static void* const lib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
  if (!lib) return;
  using SetErrorHandler = ErrorHandler (*)(ErrorHandler);
  auto set = reinterpret_cast<SetErrorHandler>(dlsym(lib, "XSetErrorHandler"));
  if (!set) return;
  // In place before SDL starts, this is the handler SDL's own passes errors on
  // to, and the one SDL puts back when it quits: SDL closes its connections
  // after that, and an error read then (a wake to a window already destroyed)
  // still meets this handler. Put in front of SDL's instead, it would be lost
  // at the quit, and chaining to SDL's, which chains to it, would never end.
  const ErrorHandler previous = set(lost_wakeups_tolerated);
  if (previous != lost_wakeups_tolerated) g_previous = previous;
}
#else
void tolerate_lost_x11_wakeups() {}
#endif

}  // namespace tolvan
