#pragma once
// The window shell: windows, their events and the event loop, behind our own
// small interface so the windows and the application are tested with a recording
// fake; sdl_event_loop.h is the implementation on SDL2.
//   window_events.h     events, keys, modifiers, hit-test answers
//   key_char.h          the character a key press stands for in key chords
//   window.h            Window, WindowAttributes, Icon, CursorIcon, Clipboard
//   window_state.h      WindowState, a window's stored geometry
//   gl_surface.h        the one OpenGL context and each window's surface on it
//   event_loop.h        ControlFlow, ActiveEventLoop, ApplicationHandler
//   window_placement.h  ScreenArea; fitting a new window's geometry to the displays
//   video_driver.h      refusing SDL's drivers that show nothing unless asked for
//   recording_window.h  recording fakes of a window, the loop and the clipboard
// Behind sdl_event_loop.h: sdl_events.h (SDL's events as window events), scale.h
// (the windows' scale factor from Xft.dpi), x11_maximized.h (the window manager's
// maximised state), x11_errors.h (X errors that must not end the program).
#include "platform/shell/event_loop.h"
#include "platform/shell/gl_surface.h"
#include "platform/shell/key_char.h"
#include "platform/shell/video_driver.h"
#include "platform/shell/window.h"
#include "platform/shell/window_events.h"
#include "platform/shell/window_placement.h"
#include "platform/shell/window_state.h"
