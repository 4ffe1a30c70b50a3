// The pass before each wait: tabs sliding into their slots, polling only while
// something on screen moves, the status message's expiry, the caret blink shared
// with the configuration editor, and when the loop wakes next.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "app/plan_next_wake.h"
#include "app/window_harness.h"

namespace tolvan {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;
using testing::WindowHarness;

// At rest tab i sits at i * kTab, so three settled tabs read {0, kTab, 2 * kTab} throughout these
// tests.
constexpr float kTab = 180;  // the default tab width, logical px

// The control flow relative to `base`, so failures read "wait_until +530ms".
std::string describe(const ControlFlow& flow, Instant base) {
  // A WaitUntil is shown as whole milliseconds after `base`, truncated by duration_cast, so a
  // deadline 530 ms on reads "wait_until 530ms".
  switch (flow.kind) {
    case ControlFlow::Kind::Poll:
      return "poll";
    case ControlFlow::Kind::Wait:
      return "wait";
    case ControlFlow::Kind::WaitUntil:
      return "wait_until " +
             std::to_string(std::chrono::duration_cast<milliseconds>(flow.until - base).count()) +
             "ms";
  }
  // Reached only when kind holds none of the three named values; without it the function could end
  // without returning.
  return "?";
}

// Builds the same text describe() gives a WaitUntil, so expected flows can be written as
// until(530) and compared as strings.
std::string until(long long ms) { return "wait_until " + std::to_string(ms) + "ms"; }

// Tabs drawn at `positions`, `active` the live one. Nothing is refreshing.
void set_tabs(GitWindowState& w, const std::vector<float>& positions,
              std::optional<std::size_t> active) {
  // Replaces every tab: tab i gets folder "/r<i>" and no parked view, so the live view stands for
  // whichever tab is active.
  w.tabs.clear();
  for (std::size_t i = 0; i < positions.size(); ++i)
    w.tabs.push_back(RepoTab{"/r" + std::to_string(i), std::nullopt});
  // Positions are set as given, not from the slots, so a test can start tabs away from where they
  // belong.
  w.tab_positions = positions;
  w.active_tab = active;
  // The window's folder follows the active tab and is empty when no tab is active.
  w.folder = active ? w.tabs[*active].folder : "";
}

// The slide's factor for a pass `dt` seconds after the previous one, written out
// from its definition: the remaining distance shrinks as e^(−t/45 ms), and no
// single step counts more than 50 ms.
float slide_k(float dt) { return 1.0f - std::exp(-std::min(dt, 0.05f) / 0.045f); }

// Each case starts with tab 0 active and the tabs at `before`, moves the clock on by `dt`, and
// checks one pass: the positions it leaves, the flow it returns, and that last_tick becomes now.
TEST(PlanNextWake, TabsStepTowardTheirSlots) {
  struct Case {
    const char* name;
    bool animations;
    std::vector<float> before;
    milliseconds dt;
    std::vector<float> after;
    std::string flow;
  };
  // Worked numbers: 16 ms gives k = 1 − e^(−0.016/0.045) ≈ 0.299, so a tab 100 px off moves about
  // 30 px; 2 s is clamped to 50 ms, giving 1 − e^(−1.11) ≈ 0.6708. A distance of 0.4 px snaps, but
  // 0.5 px still slides.
  const Case cases[] = {
      {"animations_off_jump_into_place",
       false,
       {300, -40, 1000},
       milliseconds(16),
       {0, kTab, 2 * kTab},
       "wait"},
      {"one_frame_moves_k_of_the_way",
       true,
       {0, kTab + 100},
       milliseconds(16),
       {0, kTab + 100 - 100 * slide_k(0.016f)},
       "poll"},
      {"long_pause_moves_about_two_thirds_not_all",
       true,
       {0, kTab + 100},
       seconds(2),
       {0, kTab + 100 - 100 * 0.67081f},
       "poll"},
      {"less_than_half_a_pixel_snaps",
       true,
       {0.4f, kTab - 0.4f},
       milliseconds(16),
       {0, kTab},
       "wait"},
      {"half_a_pixel_still_moves",
       true,
       {0, kTab + 0.5f},
       milliseconds(16),
       {0, kTab + 0.5f - 0.5f * slide_k(0.016f)},
       "poll"},
      {"at_rest_sleeps", true, {0, kTab, 2 * kTab}, milliseconds(16), {0, kTab, 2 * kTab}, "wait"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WindowHarness h;
    h.w.animations = c.animations;
    set_tabs(h.w, c.before, 0);
    // The pass measures `dt` as the clock's advance since last_tick, which the harness starts at
    // the clock's own time.
    h.clock.t += c.dt;
    const WakePlan plan = plan_next_wake(h.w);
    EXPECT_EQ(describe(plan.flow, h.clock.t), c.flow);
    ASSERT_EQ(h.w.tab_positions.size(), c.after.size());
    for (std::size_t i = 0; i < c.after.size(); ++i)
      EXPECT_NEAR(h.w.tab_positions[i], c.after[i], 1e-3) << "tab " << i;
    EXPECT_EQ(h.w.last_tick, h.clock.t);
  }
}

TEST(PlanNextWake, SlidingTabsPollWithARedrawEachPassAndLandExactlyOnTheirSlots) {
  WindowHarness h;
  // The first two tabs start swapped and the third is 250 px past its slot, so all three must
  // move.
  set_tabs(h.w, {kTab, 0, 3 * kTab + 250}, 1);
  int polls = 0;
  WakePlan plan;
  for (; polls < 200; ++polls) {
    // The redraw count is read after the frame, so a rise of exactly one belongs to the pass
    // alone.
    h.draw_frame();
    const int redraws = h.window.redraw_requests;
    h.clock.t += milliseconds(16);
    plan = plan_next_wake(h.w);
    // The first pass that does not poll ends the loop; `polls` is then the number of polling
    // passes.
    if (plan.flow.kind != ControlFlow::Kind::Poll) break;
    EXPECT_EQ(h.window.redraw_requests, redraws + 1) << "pass " << polls;
  }
  EXPECT_GT(polls, 5) << "the slide should take several frames";
  EXPECT_LT(polls, 200) << "the slide never settled";
  EXPECT_EQ(plan.flow, ControlFlow::wait());
  // Exact equality: the last step lands on the slots themselves, not merely near them.
  EXPECT_EQ(h.w.tab_positions, (std::vector<float>{0, kTab, 2 * kTab}));
}

TEST(PlanNextWake, PositionsOfAnotherTabCountAreRebuiltAtRest) {
  WindowHarness h;
  set_tabs(h.w, {0, kTab, 2 * kTab}, 2);
  // One position for three tabs: the pass rebuilds all three at their slots and sleeps, with
  // nothing left to slide.
  h.w.tab_positions = {500};
  h.clock.t += milliseconds(16);
  const WakePlan plan = plan_next_wake(h.w);
  EXPECT_EQ(h.w.tab_positions, (std::vector<float>{0, kTab, 2 * kTab}));
  EXPECT_EQ(plan.flow, ControlFlow::wait());
}

TEST(PlanNextWake, AClockThatStepsBackMovesNothing) {
  WindowHarness h;
  set_tabs(h.w, {0, kTab + 100}, 0);
  // last_tick lies 5 s ahead, so the step is negative: no tab moves, the loop still polls because
  // tab 1 is off its slot, and last_tick is reset to now so the next step measures from here.
  h.w.last_tick = h.clock.t + seconds(5);
  const WakePlan plan = plan_next_wake(h.w);
  EXPECT_EQ(h.w.tab_positions, (std::vector<float>{0, kTab + 100}));
  EXPECT_EQ(plan.flow, ControlFlow::poll());
  EXPECT_EQ(h.w.last_tick, h.clock.t);
}

TEST(PlanNextWake, AMovingTabDragPollsAndLeavesTheDraggedTabWherePointerPutIt) {
  struct Case {
    const char* name;
    std::optional<TabDrag::State> drag;
    std::optional<std::size_t> active;
    std::vector<float> after;
    std::string flow;
  };
  // Animations off, so every tab not held by the pointer is in its slot at once.
  const Case cases[] = {
      {"moving_drag_holds_the_active_tab", TabDrag::State::Moving, 1, {0, 250, 2 * kTab}, "poll"},
      {"pending_drag_is_no_drag", TabDrag::State::Pending, 1, {0, kTab, 2 * kTab}, "wait"},
      {"no_drag", std::nullopt, 1, {0, kTab, 2 * kTab}, "wait"},
      {"moving_drag_without_active_tab_holds_none",
       TabDrag::State::Moving,
       std::nullopt,
       {0, kTab, 2 * kTab},
       "poll"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WindowHarness h;
    h.w.animations = false;
    // Animations are off, so every tab the drag does not hold jumps to its slot. A Moving drag
    // leaves active tab 1 at 250 and keeps polling even with nothing held; a Pending drag acts as
    // no drag.
    set_tabs(h.w, {30, 250, 2 * kTab + 7}, c.active);
    if (c.drag) h.w.tab_drag = TabDrag{100, 20, *c.drag};
    h.clock.t += milliseconds(16);
    const WakePlan plan = plan_next_wake(h.w);
    EXPECT_EQ(describe(plan.flow, h.clock.t), c.flow);
    EXPECT_EQ(h.w.tab_positions, c.after);
  }
}

TEST(PlanNextWake, OnlyTheActiveTabsRefreshOrJobKeepsTheLoopPolling) {
  struct Case {
    const char* name;
    bool live_refreshing;
    bool live_busy;
    bool parked_refreshing;
    bool parked_busy;
    std::string flow;
  };
  const Case cases[] = {
      {"idle", false, false, false, false, "wait"},
      {"active_refresh", true, false, false, false, "poll"},
      {"active_job", false, true, false, false, "poll"},
      {"background_refresh", false, false, true, false, "wait"},
      {"background_job", false, false, false, true, "wait"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WindowHarness h;
    set_tabs(h.w, {0, kTab}, 0);
    h.w.view.refreshing = c.live_refreshing;
    if (c.live_busy) h.w.view.busy_label = "fetching";
    // The parked view is built on the live view's layout and then given only the flags under test.
    RepoView parked = fresh_view(h.w.view.layout);
    parked.refreshing = c.parked_refreshing;
    if (c.parked_busy) parked.busy_label = "pushing";
    h.w.tabs[1].parked = ParkedView{parked, ""};
    const int redraws = h.window.redraw_requests;
    h.clock.t += milliseconds(16);
    const WakePlan plan = plan_next_wake(h.w);
    EXPECT_EQ(describe(plan.flow, h.clock.t), c.flow);
    // A polling pass requests exactly one redraw; a sleeping one requests none.
    EXPECT_EQ(h.window.redraw_requests, redraws + (c.flow == "poll" ? 1 : 0));
  }
}

TEST(PlanNextWake, PollingHoldsTheMessageAndCaretUntilTheFirstPassThatSleeps) {
  struct Case {
    const char* name;
    milliseconds work_ends;  // after the message was set
    bool message_left;
    std::string flow;  // relative to the first pass that sleeps
  };
  const Case cases[] = {
      // The message's 8 s ran out while polling: it goes at once, and the caret
      // takes its overdue blink in the same pass.
      {"work_outlasts_the_message", milliseconds(10'000), false, until(530)},
      // The message still has 5 s; the next blink comes first.
      {"work_ends_early", milliseconds(3'000), true, until(530)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WindowHarness h;
    set_tabs(h.w, {0}, 0);
    h.w.view.view_mode = ViewMode::FileStatus;
    h.w.view.commit_focused = true;
    h.w.view.refreshing = true;
    const Instant set_at = h.clock.t;
    h.w.status_message = "nothing to pull";
    h.w.status_message_at = set_at;
    // The caret last blinked when the message was set, so both clocks start together.
    h.w.last_blink = set_at;

    // Passes 250 ms apart while the refresh keeps the loop polling; none may expire the message or
    // blink the caret.
    while (h.clock.t - set_at < c.work_ends) {
      h.clock.t += milliseconds(250);
      const WakePlan plan = plan_next_wake(h.w);
      ASSERT_EQ(plan.flow, ControlFlow::poll());
      ASSERT_TRUE(h.w.status_message.has_value()) << "expired while polling";
      ASSERT_TRUE(h.w.caret_visible) << "blinked while polling";
      ASSERT_EQ(h.w.last_blink, set_at);
    }

    // With the refresh over, the next pass is the first that may sleep.
    h.w.view.refreshing = false;
    h.clock.t += milliseconds(16);
    // At about 10 s the message's 8 s are past, so it goes; at about 3 s about 5 s remain. Either
    // way the caret is overdue, flips hidden, and last_blink becomes now, so the wake is 530 ms
    // on.
    const WakePlan plan = plan_next_wake(h.w);
    EXPECT_EQ(h.w.status_message.has_value(), c.message_left);
    EXPECT_EQ(h.w.status_message_at.has_value(), c.message_left);
    EXPECT_FALSE(h.w.caret_visible);
    EXPECT_EQ(h.w.last_blink, h.clock.t);
    EXPECT_EQ(describe(plan.flow, h.clock.t), c.flow);
  }
}

TEST(PlanNextWake, WakesAtTheEarlierOfTheMessagesExpiryAndTheNextBlink) {
  struct Case {
    const char* name;
    std::optional<milliseconds> message_age;
    bool caret_focused;  // the commit field, File Status view
    bool blink;          // the cursor_blink option
    milliseconds since_blink;
    std::string flow;
    bool message_left;
    bool flipped;
  };
  const Case cases[] = {
      {"nothing_to_wait_for", std::nullopt, false, true, milliseconds(0), "wait", false, false},
      {"message_only", milliseconds(3'000), false, true, milliseconds(0), until(5'000), true,
       false},
      {"message_expires_on_the_dot", milliseconds(8'000), false, true, milliseconds(0), "wait",
       false, false},
      {"blink_before_expiry", milliseconds(3'000), true, true, milliseconds(100), until(430), true,
       false},
      {"expiry_before_blink", milliseconds(7'900), true, true, milliseconds(100), until(100), true,
       false},
      {"blink_due_flips_and_counts_from_now", std::nullopt, true, true, milliseconds(600),
       until(530), false, true},
      {"blink_exactly_due", std::nullopt, true, true, milliseconds(530), until(530), false, true},
      {"blink_off_waits_for_the_message_only", milliseconds(3'000), true, false, milliseconds(600),
       until(5'000), true, false},
      {"blink_off_without_message_sleeps", std::nullopt, true, false, milliseconds(600), "wait",
       false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WindowHarness h;
    // Now is moved 60 s on, so every instant set below (at most 8 s before now) lies after the
    // clock's start.
    h.clock.t += seconds(60);
    const Instant now = h.clock.t;
    h.w.cursor_blink = c.blink;
    h.w.view.view_mode = ViewMode::FileStatus;
    h.w.view.commit_focused = c.caret_focused;
    if (c.message_age) {
      h.w.status_message = "empty commit message";
      h.w.status_message_at = now - *c.message_age;
    }
    h.w.last_blink = now - c.since_blink;
    // One ordinary 16 ms frame since the last pass.
    h.w.last_tick = now - milliseconds(16);
    const WakePlan plan = plan_next_wake(h.w);
    // Worked numbers: a 3 s old message leaves 5000 ms; 100 ms since a blink leaves 430 ms,
    // beating 5000; a 7.9 s old message leaves 100 ms, beating 430. An 8 s old message is removed,
    // leaving nothing to wait for. A blink 600 or exactly 530 ms old flips now and the next one
    // comes 530 ms on.
    EXPECT_EQ(describe(plan.flow, now), c.flow);
    EXPECT_EQ(h.w.status_message.has_value(), c.message_left);
    EXPECT_EQ(h.w.caret_visible, !c.flipped);
    // Removing the message or flipping the caret changes the picture.
    const bool changed = (c.message_age && !c.message_left) || c.flipped;
    EXPECT_EQ(h.window.redraw_requests, changed ? 1 : 0);
  }
}

TEST(PlanNextWake, TheCaretBlinksOnlyWhereATextInputHasTheFocus) {
  enum class Dialog { None, WithInput, WithoutInput };
  struct Case {
    const char* name;
    bool window_focused;
    ViewMode mode;
    bool commit_focused;
    Dialog dialog;
    std::optional<EditorCaretInput> editor;
    bool blinks;
    bool redraw_editor;
    bool redraw_git;  // only a window whose caret shows is drawn again
  };
  // Each editor input gives two flags. Only the {true, false} input blinks on its own and asks for
  // the editor's redraw while the Git window lacks focus; {true, true} gives no blink anywhere.
  const EditorCaretInput editor_typing{true, false};
  const EditorCaretInput editor_prompting{true, true};
  const EditorCaretInput editor_in_background{false, false};
  const Case cases[] = {
      {"commit_field", true, ViewMode::FileStatus, true, Dialog::None, std::nullopt, true, false,
       true},
      {"commit_field_unfocused", true, ViewMode::FileStatus, false, Dialog::None, std::nullopt,
       false, false, false},
      {"commit_flag_in_history_view", true, ViewMode::History, true, Dialog::None, std::nullopt,
       false, false, false},
      {"window_not_focused", false, ViewMode::FileStatus, true, Dialog::None, std::nullopt, false,
       false, false},
      {"dialog_input", true, ViewMode::History, false, Dialog::WithInput, std::nullopt, true, false,
       true},
      {"dialog_input_window_not_focused", false, ViewMode::History, false, Dialog::WithInput,
       std::nullopt, false, false, false},
      // The dialog covers the commit field and draws no caret of its own.
      {"dialog_without_input_over_focused_commit_field", true, ViewMode::FileStatus, true,
       Dialog::WithoutInput, std::nullopt, false, false, false},
      {"editor_typing_git_window_in_background", false, ViewMode::History, false, Dialog::None,
       editor_typing, true, true, false},
      {"editor_save_prompt", false, ViewMode::History, false, Dialog::None, editor_prompting, false,
       false, false},
      {"editor_open_behind_focused_commit_field", true, ViewMode::FileStatus, true, Dialog::None,
       editor_in_background, true, false, true},
      {"editor_open_nothing_focused", false, ViewMode::FileStatus, true, Dialog::None,
       editor_in_background, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WindowHarness h;
    set_tabs(h.w, {0}, 0);
    h.w.focused = c.window_focused;
    h.w.view.view_mode = c.mode;
    h.w.view.commit_focused = c.commit_focused;
    if (c.dialog != Dialog::None) {
      DialogState dialog;
      dialog.has_input = c.dialog == Dialog::WithInput;
      h.w.view.dialog = dialog;
    }
    // 600 ms passes, more than the 530 ms period, so a blink is due wherever a caret may show.
    h.clock.t += milliseconds(600);
    // Cleared, so redraw_pending afterwards is the pass's own request.
    h.w.redraw_pending = false;
    const WakePlan plan = plan_next_wake(h.w, c.editor);
    EXPECT_EQ(h.w.caret_visible, !c.blinks);
    EXPECT_EQ(describe(plan.flow, h.clock.t), c.blinks ? until(530) : "wait");
    EXPECT_EQ(plan.redraw_editor, c.redraw_editor);
    EXPECT_EQ(h.w.redraw_pending, c.redraw_git);
  }
}

TEST(PlanNextWake, BlinkingAlternatesThePhaseOncePerPeriod) {
  WindowHarness h;
  set_tabs(h.w, {0}, 0);
  h.w.view.view_mode = ViewMode::FileStatus;
  h.w.view.commit_focused = true;
  // A 200 ms period, checked by passes every 150 ms.
  h.w.blink_period = milliseconds(200);
  const Instant start = h.clock.t;
  std::vector<bool> phases;
  // Woken early by other events (every 150 ms) the caret keeps its period.
  for (int i = 1; i <= 8; ++i) {
    h.clock.t = start + milliseconds(150 * i);
    const WakePlan plan = plan_next_wake(h.w);
    phases.push_back(h.w.caret_visible);
    // The wake is always one period after the last flip, whether or not this pass flipped.
    EXPECT_EQ(plan.flow, ControlFlow::wait_until(h.w.last_blink + milliseconds(200)));
  }
  // Blinks at 300, 600, 900 and 1200 ms after the start.
  EXPECT_EQ(phases, (std::vector<bool>{true, false, false, true, true, false, false, true}));
}

}  // namespace
}  // namespace tolvan
