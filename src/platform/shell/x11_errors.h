#pragma once
// X errors that must not end the program. Xlib's own handler prints any error
// and exits, and SDL's handler passes every error on to the handler it found at
// start. SDL wakes a waiting loop (a worker's result posted from another thread)
// by sending an event to the window over a second X connection; when that send
// reaches the server before the window's creation on the first connection, or
// after its destruction, the server answers BadWindow and Xlib ended the
// program, at start-up, at the end or in the tests' windows alike. Such a wake
// is not needed: the window's own creation or destruction events wake the loop.
// Every other error still goes to Xlib's handler.
namespace tolvan {

// Puts the handler in place; called before SDL starts, so SDL's handler passes
// errors on to it and SDL puts it back when it quits. Does nothing without
// libX11.
void tolerate_lost_x11_wakeups();

}  // namespace tolvan
