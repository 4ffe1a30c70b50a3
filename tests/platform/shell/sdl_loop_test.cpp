// The SDL2 shell against a real X server: DISPLAY for the loop's own behaviour,
// an X server of the test's own with openbox where a window manager must act.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/shell/sdl_event_loop.h"
#include "support/poll_until.h"
#include "support/processes.h"
#include "support/scoped_env.h"
#include "support/x_display.h"

namespace tolvan {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// An application made of hooks; unset hooks do nothing, and about_to_wait waits.
struct Hooks : ApplicationHandler {
  std::function<void(ActiveEventLoop&)> on_resumed, on_wake, on_wait;
  std::function<void(ActiveEventLoop&, WindowId, const WindowEvent&)> on_event;

  void resumed(ActiveEventLoop& l) override {
    if (on_resumed) on_resumed(l);
  }
  void user_wake(ActiveEventLoop& l) override {
    if (on_wake) on_wake(l);
  }
  void window_event(ActiveEventLoop& l, WindowId id, const WindowEvent& e) override {
    if (on_event) on_event(l, id, e);
  }
  void about_to_wait(ActiveEventLoop& l) override {
    if (on_wait)
      on_wait(l);
    else
      l.set_control_flow(ControlFlow::wait());
  }
};

std::unique_ptr<SdlEventLoop> make_loop() {
  auto loop = SdlEventLoop::create();
  EXPECT_TRUE(loop) << loop.error();
  return loop ? std::move(*loop) : nullptr;
}

bool have_display() { return std::getenv("DISPLAY") != nullptr; }

std::chrono::nanoseconds cpu_time() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec);
}

// Waits until the loop has run a pass and sleeps (it runs on the test's main
// thread, the process's first): the window's first events have been handled
// and the loop waits for the next one.
bool wait_until_asleep(const std::atomic<bool>& passed) {
  return testing::poll_until(
      [&] {
        const auto loop = testing::process_info(::getpid());
        return passed && loop && loop->state == 'S';
      },
      10s, 5ms);
}

// An about_to_wait that notes the pass (for wait_until_asleep), then waits.
std::function<void(ActiveEventLoop&)> noting_passes(std::atomic<bool>& passed) {
  return [&passed](ActiveEventLoop& l) {
    passed = true;
    l.set_control_flow(ControlFlow::wait());
  };
}

WindowAttributes plain_window(std::optional<PhysicalPosition> at = std::nullopt) {
  WindowAttributes a;
  a.title = "shell test";
  a.inner_size = {{400, 300}};
  a.position = at;
  return a;
}

TEST(SdlLoop, APostWakesAWaitingLoopAndFailsAfterItEnds) {
  if (!have_display()) GTEST_SKIP() << "needs DISPLAY";
  for (bool with_window : {true, false}) {
    SCOPED_TRACE(with_window ? "with a window" : "without a window");
    auto loop = make_loop();
    ASSERT_TRUE(loop);
    auto channel = loop->make_channel<int>();
    EventSender<int> sender(channel);
    std::unique_ptr<Window> window;
    std::thread poster;
    std::atomic<Clock::rep> posted{0};
    std::atomic<bool> waited{false};
    Clock::time_point woke{};
    std::vector<int> got;
    Hooks app;
    app.on_resumed = [&](ActiveEventLoop& l) {
      if (with_window) window = l.create_window(plain_window()).value();
      poster = std::thread([&] {
        wait_until_asleep(waited);
        posted = Clock::now().time_since_epoch().count();
        sender.post(1);
        sender.post(2);
      });
    };
    app.on_wake = [&](ActiveEventLoop& l) {
      for (int v : channel->drain()) got.push_back(v);
      if (got.size() == 2) {
        woke = Clock::now();
        l.exit();
      }
    };
    app.on_wait = noting_passes(waited);
    loop->run(app);
    poster.join();
    EXPECT_EQ(got, (std::vector<int>{1, 2}));
    EXPECT_LT(woke - Clock::time_point(Clock::duration(posted.load())), 50ms);
    EXPECT_FALSE(sender.post(3));
    window.reset();
  }
}

TEST(SdlLoop, OneLoopAtATime) {
  if (!have_display()) GTEST_SKIP() << "needs DISPLAY";
  auto loop = make_loop();
  ASSERT_TRUE(loop);
  auto second = SdlEventLoop::create();
  ASSERT_FALSE(second);
  EXPECT_FALSE(second.error().empty());
  loop.reset();
  auto again = SdlEventLoop::create();
  ASSERT_TRUE(again) << again.error();
  EXPECT_NE(*again, nullptr);
}

TEST(SdlLoop, AnIdleLoopSleeps) {
  if (!have_display()) GTEST_SKIP() << "needs DISPLAY";
  for (bool with_window : {true, false}) {
    SCOPED_TRACE(with_window ? "with a window" : "without a window");
    auto loop = make_loop();
    ASSERT_TRUE(loop);
    auto channel = loop->make_channel<int>();
    std::unique_ptr<Window> window;
    std::thread poster;
    std::atomic<bool> waited{false};
    std::chrono::nanoseconds used{};
    Hooks app;
    app.on_resumed = [&](ActiveEventLoop& l) {
      if (with_window) window = l.create_window(plain_window()).value();
      poster = std::thread([&, sender = EventSender<int>(channel)] {
        wait_until_asleep(waited);  // past the window's first events
        auto start = cpu_time();
        // The point: three seconds in which nothing happens cost the loop no work.
        std::this_thread::sleep_for(3s);
        used = cpu_time() - start;
        sender.post(1);
      });
    };
    app.on_wake = [&](ActiveEventLoop& l) { l.exit(); };
    app.on_wait = noting_passes(waited);
    loop->run(app);
    poster.join();
    EXPECT_LT(used, 50ms);
    window.reset();
  }
}

TEST(SdlLoop, RedrawRequestsBecomeOneRedrawAfterTheQueuedEvents) {
  // An X server of its own: on a shared one another program's window, closing
  // over this one, exposes it, and that redraw is not the test's.
  testing::OwnDisplay display(false);
  ASSERT_TRUE(display.ok()) << display.error();
  auto loop = make_loop();
  ASSERT_TRUE(loop);
  auto channel = loop->make_channel<int>();
  std::unique_ptr<Window> window;
  std::atomic<WindowId> id{0};
  std::thread poster;
  std::vector<std::string> log;
  bool woken = false;
  // The loop has run a pass; it is inside the first wake; the second wake and
  // the exposures are queued behind that one.
  std::atomic<bool> waited{false}, busy{false}, queued{false};
  Hooks app;
  app.on_resumed = [&](ActiveEventLoop& l) {
    window = l.create_window(plain_window()).value();
    id = window->id();
    poster = std::thread([&, sender = EventSender<int>(channel)] {
      wait_until_asleep(waited);
      sender.post(1);
      // While the loop is busy with the first wake, two exposures and a second
      // wake queue up behind it.
      testing::poll_until([&] { return busy.load(); }, 10s, 1ms);
      for (int i = 0; i < 2; ++i) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = id;
        e.window.event = SDL_WINDOWEVENT_EXPOSED;
        SDL_PushEvent(&e);
      }
      sender.post(2);
      queued = true;
    });
  };
  app.on_wake = [&](ActiveEventLoop&) {
    for (int v : channel->drain()) {
      woken = true;
      log.push_back("wake " + std::to_string(v));
      if (v == 1) {
        window->request_redraw();
        window->request_redraw();
        window->request_redraw();
        busy = true;
        testing::poll_until([&] { return queued.load(); }, 10s, 1ms);
      }
    }
  };
  app.on_event = [&](ActiveEventLoop&, WindowId wid, const WindowEvent& e) {
    if (!woken) return;
    EXPECT_EQ(wid, window->id());
    if (std::holds_alternative<RedrawRequested>(e)) log.push_back("redraw");
  };
  app.on_wait = [&](ActiveEventLoop& l) {
    if (!woken) {
      waited = true;
      return l.set_control_flow(ControlFlow::wait());
    }
    log.push_back("about_to_wait");
    // The point of the last pass: it comes 300 ms later, with no event and no
    // redraw in between. (Never sleeping for good, a loop that gets the order
    // wrong ends with its log instead of hanging.)
    l.set_control_flow(ControlFlow::wait_until(Clock::now() + 300ms));
    if (log.size() >= 7) l.exit();
  };
  loop->run(app);
  poster.join();
  // One redraw for three requests, one for two exposures, each after the queued
  // events and before the loop would sleep, and none after.
  EXPECT_EQ(log, (std::vector<std::string>{"wake 1", "redraw", "about_to_wait", "wake 2", "redraw",
                                           "about_to_wait", "about_to_wait"}));
  window.reset();
}

// A redraw asked for by about_to_wait itself (an expired message, a caret blink)
// reaches the window before the loop sleeps, whether it sleeps until a time or
// until the next event, and with no event coming.
TEST(SdlLoop, ARedrawAskedBeforeWaitingIsDeliveredBeforeTheSleep) {
  if (!have_display()) GTEST_SKIP() << "needs DISPLAY";
  for (const bool until : {false, true}) {
    SCOPED_TRACE(until ? "wait until" : "wait");
    auto loop = make_loop();
    ASSERT_TRUE(loop);
    // 0: the window's first events have passed, ask for the redraw; 1: the end.
    auto steps = loop->make_channel<int>();
    std::unique_ptr<Window> window;
    std::thread stepper;
    bool armed = false;
    std::atomic<bool> waited{false}, was_drawn{false};
    Clock::time_point asked{}, drawn{};
    Hooks app;
    app.on_resumed = [&](ActiveEventLoop& l) {
      window = l.create_window(plain_window()).value();
      stepper = std::thread([&, sender = EventSender<int>(steps)] {
        wait_until_asleep(waited);
        sender.post(0);
        // No event comes until the redraw is drawn; one that never is, is drawn
        // only after this end, seconds late.
        testing::poll_until([&] { return was_drawn.load(); }, 5s, 5ms);
        sender.post(1);
      });
    };
    app.on_wake = [&](ActiveEventLoop& l) {
      for (int step : steps->drain()) {
        if (step == 0) armed = true;
        if (step == 1) l.exit();
      }
    };
    app.on_event = [&](ActiveEventLoop&, WindowId, const WindowEvent& e) {
      if (std::holds_alternative<RedrawRequested>(e) && asked != Clock::time_point{} &&
          drawn == Clock::time_point{}) {
        drawn = Clock::now();
        was_drawn = true;
      }
    };
    app.on_wait = [&](ActiveEventLoop& l) {
      waited = true;
      const auto now = Clock::now();
      if (armed && asked == Clock::time_point{}) {
        asked = now;
        window->request_redraw();
      }
      l.set_control_flow(until ? ControlFlow::wait_until(now + 10s) : ControlFlow::wait());
    };
    loop->run(app);
    stepper.join();
    ASSERT_NE(asked, Clock::time_point{});
    ASSERT_NE(drawn, Clock::time_point{}) << "the redraw never came";
    EXPECT_LT(drawn - asked, 100ms);
    window.reset();
  }
}

// While the loop polls (an animation runs), a redraw asked for by a worker's
// result is drawn at once, not at the next animation tick. Each round posts
// right after a polling pass, so waiting for the tick would take most of a
// frame (16.7 ms).
TEST(SdlLoop, AWorkersResultIsDrawnWithoutWaitingForTheAnimationTick) {
  if (!have_display()) GTEST_SKIP() << "needs DISPLAY";
  auto loop = make_loop();
  ASSERT_TRUE(loop);
  auto wakes = loop->make_channel<int>();
  EventSender<int> sender(wakes);
  std::unique_ptr<Window> window;
  constexpr int kRounds = 7;
  int round = 0, passes = 0;
  Clock::time_point woke{};
  std::vector<Clock::duration> delays;
  Hooks app;
  app.on_resumed = [&](ActiveEventLoop& l) { window = l.create_window(plain_window()).value(); };
  app.on_wake = [&](ActiveEventLoop&) {
    wakes->drain();
    woke = Clock::now();
    window->request_redraw();
  };
  app.on_event = [&](ActiveEventLoop& l, WindowId, const WindowEvent& e) {
    if (!std::holds_alternative<RedrawRequested>(e) || woke == Clock::time_point{}) return;
    delays.push_back(Clock::now() - woke);
    woke = {};
    passes = 0;
    if (++round == kRounds) l.exit();
  };
  app.on_wait = [&](ActiveEventLoop& l) {
    l.set_control_flow(ControlFlow::poll());
    // A few polling passes first, so the frame pacing is under way.
    if (++passes == 5) sender.post(0);
  };
  loop->run(app);
  ASSERT_EQ(delays.size(), static_cast<std::size_t>(kRounds));
  std::sort(delays.begin(), delays.end());
  EXPECT_LT(delays[kRounds / 2], 8ms);
  window.reset();
}

TEST(SdlLoop, ControlFlowTimesThePasses) {
  if (!have_display()) GTEST_SKIP() << "needs DISPLAY";
  auto loop = make_loop();
  ASSERT_TRUE(loop);
  std::unique_ptr<Window> window;
  Hooks app;
  app.on_resumed = [&](ActiveEventLoop& l) { window = l.create_window(plain_window()).value(); };
  // Let the window's first events pass, then wait until a time, then poll for a
  // second.
  Clock::time_point start{}, deadline{}, woke{};
  int polls = 0;
  app.on_wait = [&](ActiveEventLoop& l) {
    const auto now = Clock::now();
    if (start == Clock::time_point{}) {
      start = now;
      deadline = now + 150ms;
      return l.set_control_flow(ControlFlow::wait_until(deadline));
    }
    if (woke == Clock::time_point{}) {
      if (now < deadline) return;  // a window event came first
      woke = now;
      l.set_control_flow(ControlFlow::poll());
      return;
    }
    ++polls;
    if (now - woke >= 1s) l.exit();
  };
  loop->run(app);
  EXPECT_GE(woke - deadline, 0ms);
  EXPECT_LT(woke - deadline, 60ms);
  // About 60 passes a second, not a spinning loop.
  EXPECT_GE(polls, 30);
  EXPECT_LE(polls, 75);
  window.reset();
}

// --- with a window manager -------------------------------------------------

// Runs shell commands on a thread while the loop runs, then tells the loop it
// has ended. "sleep <ms>" is a pause of the user's own (a button held down
// while the pointer drags, a moment for the window manager to finish a move).
// xdotool waits until the X server has handled its input, so the input's
// events have reached the program by the time the script tells its end.
class Script {
 public:
  Script(SdlEventLoop& loop, std::vector<std::string> commands)
      : channel_(loop.make_channel<int>()) {
    thread_ = std::thread([this, commands = std::move(commands)] {
      for (const std::string& c : commands) {
        if (c.rfind("sleep ", 0) == 0) {
          std::this_thread::sleep_for(std::chrono::milliseconds(std::stoi(c.substr(6))));
          continue;
        }
        if (std::system(c.c_str()) != 0) {
          std::lock_guard lock(mutex_);
          failed_.push_back(c);
        }
      }
      channel_->post(0);
    });
  }
  ~Script() { join(); }
  void join() {
    if (thread_.joinable()) thread_.join();
  }
  // Call from user_wake: true when the script has ended.
  bool done() { return !channel_->drain().empty(); }
  std::vector<std::string> failed() {
    std::lock_guard lock(mutex_);
    return failed_;
  }

 private:
  std::shared_ptr<EventChannel<int>> channel_;
  std::thread thread_;
  std::mutex mutex_;
  std::vector<std::string> failed_;
};

std::string xdotool(const std::string& args) { return "xdotool " + args; }

std::string screen(PhysicalPosition origin, int x, int y) {
  return std::to_string(origin.x + x) + " " + std::to_string(origin.y + y);
}

// How long the window manager and the X server go on with a change after the
// window shows it (a focus's key map comes after the focus): nothing announces
// the end of that, so tests wait this long.
constexpr auto kWindowManagerSettles = 300ms;

// Waits in the loop until the window is on screen and focused, then runs `body`
// (which makes a Script) and records every event of the window until it ends.
// The loop ends at the pass after the script's end, once the events queued
// behind that news have been handled too.
struct Session {
  std::unique_ptr<SdlEventLoop> loop = make_loop();
  std::unique_ptr<Window> window;
  std::vector<WindowEvent> events;
  std::unique_ptr<Script> script;

  void run(const WindowAttributes& attributes, HitTestFunction hit_test,
           std::function<std::vector<std::string>(Window&)> commands) {
    ASSERT_TRUE(loop);
    bool ended = false;
    const Clock::time_point give_up = Clock::now() + 10s;
    std::optional<Clock::time_point> focused_at;
    Hooks app;
    app.on_resumed = [&](ActiveEventLoop& l) {
      CreatedWindow created = l.create_window(attributes);
      ASSERT_TRUE(created) << created.error();
      window = std::move(*created);
      window->set_hit_test(hit_test);
    };
    app.on_wake = [&](ActiveEventLoop&) {
      if (script && script->done()) ended = true;
    };
    app.on_event = [&](ActiveEventLoop&, WindowId id, const WindowEvent& e) {
      if (window && id == window->id()) events.push_back(e);
    };
    app.on_wait = [&](ActiveEventLoop& l) {
      if (ended) return l.exit();
      const auto now = Clock::now();
      if (!focused_at && window && (window->has_focus() || now > give_up)) focused_at = now;
      if (!script && focused_at && now - *focused_at >= kWindowManagerSettles) {
        EXPECT_TRUE(window->has_focus()) << "the window manager never focused the window";
        events.clear();
        script = std::make_unique<Script>(*loop, commands(*window));
      }
      // Until the script runs, the loop looks for the focus now and then.
      l.set_control_flow(script ? ControlFlow::wait()
                                : ControlFlow::wait_until(Clock::now() + 20ms));
    };
    loop->run(app);
    if (script) {
      script->join();
      EXPECT_EQ(script->failed(), std::vector<std::string>{});
    }
  }
};

template <class T>
std::vector<T> all_of(const std::vector<WindowEvent>& events) {
  std::vector<T> out;
  for (const WindowEvent& e : events)
    if (auto* v = std::get_if<T>(&e)) out.push_back(*v);
  return out;
}

TEST(SdlWindowManager, ClicksKeysAndTheWheelArriveTranslated) {
  testing::OwnDisplay display(true);
  ASSERT_TRUE(display.ok()) << display.error();
  Session s;
  s.run(plain_window(PhysicalPosition{200, 150}), {}, [](Window& w) {
    const PhysicalPosition o = w.outer_position();
    return std::vector<std::string>{xdotool("mousemove --sync " + screen(o, 50, 60)),
                                    xdotool("click 1"),
                                    "sleep 100",
                                    xdotool("click 3"),
                                    xdotool("click 4"),
                                    xdotool("click 5"),
                                    xdotool("key shift+a"),
                                    xdotool("key ctrl+s"),
                                    xdotool("key Return")};
  });

  std::vector<CursorMoved> moves = all_of<CursorMoved>(s.events);
  ASSERT_FALSE(moves.empty());
  EXPECT_EQ(moves.back().x, 50);
  EXPECT_EQ(moves.back().y, 60);

  std::vector<MouseInput> buttons = all_of<MouseInput>(s.events);
  ASSERT_EQ(buttons.size(), 4u);
  EXPECT_EQ(buttons[0].button, MouseButton::Left);
  EXPECT_TRUE(buttons[0].pressed);
  EXPECT_FALSE(buttons[1].pressed);
  EXPECT_EQ(buttons[2].button, MouseButton::Right);

  std::vector<MouseWheel> wheel = all_of<MouseWheel>(s.events);
  ASSERT_EQ(wheel.size(), 2u);
  EXPECT_EQ(wheel[0].dy, 1.0f);  // button 4: the wheel turned away from the user
  EXPECT_EQ(wheel[1].dy, -1.0f);

  std::vector<KeyEvent> presses;
  for (const KeyboardInput& k : all_of<KeyboardInput>(s.events))
    if (k.event.pressed && k.event.logical_key.kind != Key::Kind::Named) presses.push_back(k.event);
  ASSERT_EQ(presses.size(), 2u);
  EXPECT_EQ(presses[0].logical_key, Key::of("A"));
  EXPECT_EQ(presses[0].key_without_modifiers, Key::of("a"));
  EXPECT_EQ(presses[0].text, "A");
  EXPECT_EQ(presses[1].key_without_modifiers, Key::of("s"));
  EXPECT_EQ(presses[1].text, std::nullopt);

  bool enter = false;
  for (const KeyboardInput& k : all_of<KeyboardInput>(s.events))
    enter = enter || (k.event.pressed && k.event.logical_key.is(NamedKey::Enter));
  EXPECT_TRUE(enter);

  std::vector<std::uint32_t> mods;
  for (const ModifiersChanged& m : all_of<ModifiersChanged>(s.events))
    mods.push_back(m.modifiers.bits);
  EXPECT_EQ(mods, (std::vector<std::uint32_t>{Modifiers::kShift, 0, Modifiers::kControl, 0}));
}

TEST(SdlWindowManager, HitTestsMoveAndResizeTheWindow) {
  testing::OwnDisplay display(true);
  ASSERT_TRUE(display.ok()) << display.error();
  // A title band that moves the window and an east border that resizes it.
  HitTestFunction hit = [](double x, double y) {
    if (x >= 392) return HitTestResult::resize(ResizeDirection::East);
    if (y < 30) return HitTestResult::move();
    return HitTestResult::normal();
  };
  Session s;
  PhysicalPosition before{};
  PhysicalSize size_before{};
  s.run(plain_window(PhysicalPosition{200, 150}), hit, [&](Window& w) {
    before = w.outer_position();
    size_before = w.inner_size();
    const std::string title = screen(before, 100, 10);
    const std::string dragged = screen(before, 220, 90);
    // After the move the window's origin is 120, 80 further on.
    const PhysicalPosition moved{before.x + 120, before.y + 80};
    return std::vector<std::string>{
        xdotool("mousemove --sync " + title),
        xdotool("mousedown 1"),
        "sleep 200",
        xdotool("mousemove --sync " + dragged),
        "sleep 200",
        xdotool("mouseup 1"),
        "sleep 300",
        xdotool("mousemove --sync " + screen(moved, 396, 150)),
        xdotool("mousedown 1"),
        "sleep 200",
        xdotool("mousemove --sync " + screen(moved, 496, 150)),
        "sleep 200",
        xdotool("mouseup 1"),
        "sleep 300",
        // A press in the body still reaches the program.
        xdotool("mousemove --sync " + screen(moved, 100, 150)),
        xdotool("click 1"),
        // Only the left button moves the window; a right press in the band is
        // the program's.
        xdotool("mousemove --sync " + screen(moved, 100, 10)),
        xdotool("click 3"),
    };
  });
  const PhysicalPosition after = s.window->outer_position();
  EXPECT_NEAR(after.x - before.x, 120, 2);
  EXPECT_NEAR(after.y - before.y, 80, 2);
  const PhysicalSize size_after = s.window->inner_size();
  EXPECT_NEAR(static_cast<int>(size_after.width) - static_cast<int>(size_before.width), 100, 4);
  EXPECT_EQ(size_after.height, size_before.height);

  // The swallowed presses came as hit-test notices at their points, the body
  // press as a button.
  std::vector<HitTestPress> notices = all_of<HitTestPress>(s.events);
  ASSERT_EQ(notices.size(), 2u);
  EXPECT_EQ(notices[0].area, HitTestResult::move());
  EXPECT_EQ(notices[0].x, 100);
  EXPECT_EQ(notices[0].y, 10);
  EXPECT_EQ(notices[1].area, HitTestResult::resize(ResizeDirection::East));
  std::vector<MouseInput> buttons = all_of<MouseInput>(s.events);
  ASSERT_EQ(buttons.size(), 4u);
  EXPECT_EQ(buttons[0].button, MouseButton::Left);
  EXPECT_TRUE(buttons[0].pressed);
  EXPECT_EQ(buttons[2].button, MouseButton::Right);
  EXPECT_TRUE(buttons[2].pressed);
  bool resized = false;
  for (const Resized& r : all_of<Resized>(s.events))
    resized = resized || r.width == size_after.width;
  EXPECT_TRUE(resized);
}

TEST(SdlWindowManager, MinimiseAndMaximiseStates) {
  testing::OwnDisplay display(true);
  ASSERT_TRUE(display.ok()) << display.error();
  auto loop = make_loop();
  ASSERT_TRUE(loop);
  std::unique_ptr<Window> window;
  auto state = [&] {
    return std::string(window->is_minimized() ? "min" : "") +
           (window->is_maximized() ? "max" : "") + (window->has_focus() ? " focus" : "") + " " +
           std::to_string(window->inner_size().width);
  };
  // Each step waits until the window manager has put the window in the state
  // it wants (or its time is up), then acts.  The window manager is still busy
  // with a change for a moment after the window shows it, and a request in that
  // moment is lost, so each action waits a little longer.
  struct Step {
    const char* want;
    bool prefix;  // `want` is the start of the state
    std::function<void(Window&)> act;
  };
  const Step steps[] = {
      {" focus 400", false, [](Window& w) { w.set_maximized(true); }},
      {"max focus 1600", false, [](Window& w) { w.set_minimized(true); }},
      // Minimised, and remembered as maximised.
      {"minmax", true,
       [](Window& w) {
         w.set_minimized(false);
         w.focus_window();
       }},
      // Back from the taskbar it is still maximised, in front and focused.
      {"max focus 1600", false, [](Window& w) { w.set_maximized(false); }},
      {" focus 400", false, [](Window& w) { w.set_minimized(true); }},
      {"min ", true, [](Window& w) { w.set_minimized(false); }},
      // A window that was not maximised comes back at its size.
      {" focus 400", false, nullptr},
  };
  auto reached = [](const Step& step, const std::string& seen) {
    return step.prefix ? seen.starts_with(step.want) : seen == step.want;
  };
  std::vector<std::string> seen;
  Clock::time_point give_up = Clock::now() + 10s;
  std::optional<Clock::time_point> act_at;
  Hooks app;
  app.on_resumed = [&](ActiveEventLoop& l) {
    window = l.create_window(plain_window(PhysicalPosition{100, 100})).value();
  };
  app.on_wait = [&](ActiveEventLoop& l) {
    const auto now = Clock::now();
    if (!act_at) {
      const Step& step = steps[seen.size()];
      if (reached(step, state()) || now > give_up) {
        seen.push_back(state());
        if (!step.act) return l.exit();
        act_at = now + kWindowManagerSettles;
      }
    } else if (now >= *act_at) {
      steps[seen.size() - 1].act(*window);
      act_at.reset();
      give_up = now + 5s;
    }
    l.set_control_flow(ControlFlow::wait_until(now + 20ms));
  };
  loop->run(app);
  ASSERT_EQ(seen.size(), std::size(steps));
  for (std::size_t i = 0; i < seen.size(); ++i)
    EXPECT_TRUE(reached(steps[i], seen[i])) << "step " << i << ": " << seen[i];
  window.reset();
}

// SDL wakes a waiting loop with an X event sent to its window over a connection
// of its own. Sent before the server knows the window, or after it is gone, the
// send fails with BadWindow, and Xlib's handler (which SDL's passes errors on
// to) ended the program. Here the send goes to a window just destroyed.
TEST(SdlLoop, AWakeSentToAWindowTheServerDoesNotKnowEndsNothing) {
  testing::OwnDisplay display(false);
  ASSERT_TRUE(display.ok()) << display.error();
  // Forked, not run again from the start: the child uses this display and
  // starts no server of its own that would outlive it.
  GTEST_FLAG_SET(death_test_style, "fast");
  const auto body = [] {
    auto loop = make_loop();
    void* lib = loop ? dlopen("libX11.so.6", RTLD_LAZY | RTLD_LOCAL) : nullptr;
    if (!lib) std::_Exit(3);
    auto open = reinterpret_cast<void* (*)(const char*)>(dlsym(lib, "XOpenDisplay"));
    auto root = reinterpret_cast<unsigned long (*)(void*)>(dlsym(lib, "XDefaultRootWindow"));
    auto create =
        reinterpret_cast<unsigned long (*)(void*, unsigned long, int, int, unsigned, unsigned,
                                           unsigned, unsigned long, unsigned long)>(
            dlsym(lib, "XCreateSimpleWindow"));
    auto destroy = reinterpret_cast<int (*)(void*, unsigned long)>(dlsym(lib, "XDestroyWindow"));
    auto send =
        reinterpret_cast<int (*)(void*, unsigned long, int, long, void*)>(dlsym(lib, "XSendEvent"));
    auto sync = reinterpret_cast<int (*)(void*, int)>(dlsym(lib, "XSync"));
    void* d = open ? open(nullptr) : nullptr;
    if (!d || !root || !create || !destroy || !send || !sync) std::_Exit(3);
    const unsigned long gone = create(d, root(d), 0, 0, 1, 1, 0, 0, 0);
    destroy(d, gone);
    // Xlib's XClientMessageEvent inside its XEvent union, as SDL's wake is;
    // spelt out here, as Xlib's header and GoogleTest's do not mix.
    union {
      struct {
        int type;
        unsigned long serial;
        int send_event;
        void* display;
        unsigned long window, message_type;
        int format;
        long data[5];
      } message;
      long pad[24];
    } event{};
    event.message.type = 33;  // ClientMessage
    event.message.window = gone;
    event.message.format = 32;
    send(d, gone, 0, 0, &event);
    sync(d, 0);  // the error comes back here
    // Once more with the error read only after SDL has quit, as when SDL closes
    // its own connections at the end: the handler SDL puts back must keep it.
    send(d, gone, 0, 0, &event);
    loop.reset();
    sync(d, 0);
    std::_Exit(0);
  };
  EXPECT_EXIT(body(), ::testing::ExitedWithCode(0), "");
}

// Replaces the X resource database of the current display, as xrdb would.
bool set_x_resources(const std::string& text) {
  void* lib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
  if (!lib) return false;
  auto open = reinterpret_cast<void* (*)(const char*)>(dlsym(lib, "XOpenDisplay"));
  auto close = reinterpret_cast<int (*)(void*)>(dlsym(lib, "XCloseDisplay"));
  auto root = reinterpret_cast<unsigned long (*)(void*)>(dlsym(lib, "XDefaultRootWindow"));
  auto atom =
      reinterpret_cast<unsigned long (*)(void*, const char*, int)>(dlsym(lib, "XInternAtom"));
  auto change =
      reinterpret_cast<int (*)(void*, unsigned long, unsigned long, unsigned long, int, int,
                               const unsigned char*, int)>(dlsym(lib, "XChangeProperty"));
  bool ok = false;
  if (open && close && root && atom && change) {
    if (void* d = open(nullptr)) {
      constexpr unsigned long kString = 31;  // XA_STRING
      constexpr int kReplace = 0;            // PropModeReplace
      change(d, root(d), atom(d, "RESOURCE_MANAGER", 0), kString, 8, kReplace,
             reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
      close(d);  // flushes the request
      ok = true;
    }
  }
  dlclose(lib);
  return ok;
}

TEST(SdlWindowManager, ScaleFromXftDpiOrTheOverride) {
  testing::OwnDisplay display(false);
  ASSERT_TRUE(display.ok()) << display.error();
  ASSERT_TRUE(set_x_resources("Xcursor.size:\t24\nXft.dpi:\t144\n"));
  struct Case {
    const char* override_value;
    double scale;
    std::uint32_t width;
  };
  const Case cases[] = {{nullptr, 1.5, 600}, {"2", 2.0, 800}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.override_value ? c.override_value : "Xft.dpi");
    const testing::ScopedEnv scale("TOLVAN_SCALE", c.override_value);
    auto loop = make_loop();
    ASSERT_TRUE(loop);
    // Logical 400 by 300 becomes physical pixels at the scale.
    CreatedWindow created = loop->create_window(plain_window());
    ASSERT_TRUE(created) << created.error();
    std::unique_ptr<Window> w = std::move(*created);
    EXPECT_DOUBLE_EQ(w->scale_factor(), c.scale);
    EXPECT_EQ(SDL_GetWindowID(static_cast<SDL_Window*>(w->native_handle())), w->id());
    EXPECT_EQ(w->inner_size().width, c.width);
    w.reset();
  }
}

// The clipboard's text as xclip reads it.
std::string xclip_output() {
  std::string text;
  if (FILE* p = popen("xclip -o -selection clipboard 2>/dev/null", "r")) {
    char buf[256];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) text.append(buf, n);
    pclose(p);
  }
  return text;
}

TEST(SdlWindowManager, ClipboardRoundTripWithXclip) {
  testing::OwnDisplay display(false);
  ASSERT_TRUE(display.ok()) << display.error();
  auto loop = make_loop();
  ASSERT_TRUE(loop);
  auto done = loop->make_channel<std::string>();
  std::unique_ptr<Window> window;
  std::thread reader;
  std::optional<std::string> read_back;
  Hooks app;
  const std::string ours = "tolvan \xE2\x9C\x93 clipboard";
  app.on_resumed = [&](ActiveEventLoop& l) {
    window = l.create_window(plain_window()).value();
    ASSERT_TRUE(l.clipboard()->set_text(ours));
    // xclip asks while our loop runs and serves the selection.
    reader = std::thread([sender = EventSender<std::string>(done)] {
      const std::string text = xclip_output();
      std::system("printf 'from xclip' | xclip -i -selection clipboard 2>/dev/null");
      // xclip serves its text from a process of its own, once it owns the
      // selection.
      testing::poll_until([] { return xclip_output() == "from xclip"; }, 5s);
      sender.post(text);
    });
  };
  app.on_wake = [&](ActiveEventLoop& l) {
    for (std::string& t : done->drain()) {
      EXPECT_EQ(t, ours);
      read_back = l.clipboard()->get_text();
      l.exit();
    }
  };
  loop->run(app);
  reader.join();
  EXPECT_EQ(read_back, "from xclip");
  window.reset();
}

}  // namespace
}  // namespace tolvan
