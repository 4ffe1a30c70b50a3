#pragma once
// The pass that runs each time the event loop has drained its events and is about
// to sleep. It is the only place where time passes in the interface: tabs slide
// toward their slots, the status message expires and the caret blinks here, and
// nothing else runs on a timer. It then tells the loop how to sleep: keep polling
// while something moves on screen, wake at the next deadline, or sleep until the
// next event.
#include <chrono>
#include <optional>

#include "app/model/git_window_state.h"
#include "platform/shell/event_loop.h"

namespace tolvan {

// A status message stays this long after it was set, counted only while the loop
// sleeps between passes (it is not removed during a polling stretch).
inline constexpr std::chrono::seconds kStatusMessageTimeout{8};

// What the pass needs to know of the configuration editor while it is open: its
// caret shares the Git window's blink phase, so a blink redraws both windows.
struct EditorCaretInput {
  bool focused = false;      // the editor's window has the keyboard focus
  bool save_prompt = false;  // its save prompt hides the caret
};

struct WakePlan {
  ControlFlow flow = ControlFlow::wait();
  // The caret phase changed while the editor is open: redraw the editor too. The
  // Git window's own redraw has already been requested through request_redraw.
  bool redraw_editor = false;
};

// Advances the tab slide by the time since the previous pass (w.last_tick, reset to
// now), then decides the control flow:
//  - poll, with a redraw, while a tab is still sliding, a tab drag is moving, or
//    the active tab's refresh or git job runs (background tabs' work does not
//    count); the message and the caret are left alone meanwhile;
//  - otherwise removes an expired status message and flips the caret when its
//    period is up (only while a caret is on screen: the Git window is focused and
//    its dialog input or commit field has the focus, or the editor — `editor`
//    present — is focused without its save prompt), and waits until the earlier
//    of the message's expiry and the next blink, or for the next event.
// With animations off tabs jump to their slots. Reads the time from w.ports.clock,
// which must be set.
WakePlan plan_next_wake(GitWindowState& w, std::optional<EditorCaretInput> editor = std::nullopt);

}  // namespace tolvan
