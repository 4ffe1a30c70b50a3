#include "app/plan_next_wake.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "app/actions/repo_tabs.h"
#include "app/layout/tab_strip.h"

namespace tolvan {
namespace {

// Time constant of the tab slide: each second of the pass closes the remaining
// distance by 1 − e^(−t/τ).
constexpr float kSlideTau = 0.045f;
// Longest step the slide takes at once, so the first pass after a long sleep still
// animates instead of jumping (at most about 67 % of the way).
constexpr float kMaxSlideStep = 0.05f;
// Closer than this (logical px) a tab snaps into its slot and stops moving.
constexpr float kSnapDistance = 0.5f;

// Moves every tab toward its slot; true while some tab is still on its way.
bool slide_tabs(GitWindowState& w, float dt) {
  const float k = w.animations ? 1.0f - std::exp(-std::min(dt, kMaxSlideStep) / kSlideTau) : 1.0f;
  const bool dragging = w.tab_drag && w.tab_drag->state == TabDrag::State::Moving;
  bool running = false;
  for (std::size_t i = 0; i < w.tab_positions.size(); ++i) {
    // The dragged tab follows the pointer, not its slot.
    if (dragging && w.active_tab == i) continue;
    float& position = w.tab_positions[i];
    const float target = static_cast<float>(i) * w.tab_width;
    const float d = target - position;
    if (k >= 1.0f || std::fabs(d) < kSnapDistance) {
      position = target;
    } else {
      position += d * k;
      running = true;
    }
  }
  return running;
}

// A caret is drawn only where typing would go: the dialog's input while a dialog
// is open (a dialog without one hides the commit field's caret), else the commit
// field in the File Status view; or the editor's document.
bool editor_caret_on_screen(const std::optional<EditorCaretInput>& editor) {
  return editor && editor->focused && !editor->save_prompt;
}

bool git_caret_on_screen(const GitWindowState& w) {
  if (!w.focused) return false;
  if (w.view.dialog) return w.view.dialog->has_input;
  return w.view.view_mode == ViewMode::FileStatus && w.view.commit_focused;
}

}  // namespace

WakePlan plan_next_wake(GitWindowState& w, std::optional<EditorCaretInput> editor) {
  const Instant now = w.ports.clock->now();

  if (w.tab_positions.size() != w.tabs.size())
    w.tab_positions = tab_slot_positions(w.tab_width, 0, w.tabs.size());

  // A clock that steps back (or a last tick set ahead of now) gives no step rather
  // than a backwards one.
  const float dt = now > w.last_tick ? std::chrono::duration<float>(now - w.last_tick).count() : 0;
  w.last_tick = now;

  const bool sliding = slide_tabs(w, dt);
  const bool dragging = w.tab_drag && w.tab_drag->state == TabDrag::State::Moving;
  // Only the live view's work turns a spinner on screen; background tabs' jobs
  // would keep the loop busy for nothing.
  const bool working = w.view.refreshing || w.view.busy_label.has_value();
  if (sliding || dragging || working) {
    request_redraw(w);
    return {ControlFlow::poll(), false};
  }

  WakePlan plan;
  std::optional<Instant> deadline;

  if (w.status_message && w.status_message_at) {
    const Instant expiry = *w.status_message_at + kStatusMessageTimeout;
    if (now >= expiry) {
      w.status_message.reset();
      w.status_message_at.reset();
      request_redraw(w);
    } else {
      deadline = expiry;
    }
  }

  const bool git_caret = git_caret_on_screen(w);
  const bool editor_caret = editor_caret_on_screen(editor);
  if (w.cursor_blink && (git_caret || editor_caret)) {
    if (now - w.last_blink >= w.blink_period) {
      w.caret_visible = !w.caret_visible;
      w.last_blink = now;
      // Only a window whose caret shows looks different after the flip; the
      // other is not drawn again for nothing.
      if (git_caret) request_redraw(w);
      plan.redraw_editor = editor_caret;
    }
    const Instant next_blink = w.last_blink + w.blink_period;
    deadline = deadline ? std::min(*deadline, next_blink) : next_blink;
  }

  plan.flow = deadline ? ControlFlow::wait_until(*deadline) : ControlFlow::wait();
  return plan;
}

}  // namespace tolvan
