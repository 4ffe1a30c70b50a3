/*
 * Feeds hand-built SDL events through SdlEventTranslator and checks the WindowEvents it emits. The
 * builder functions make each SDL event kind for window kWin. Queue replays them in order and
 * hands each to translate with itself as the SdlEventSource, so the translator can take a
 * following SDL_TEXTINPUT off the front to pair with a key press. keys and modifier_changes pick
 * one alternative out of the result. Each case builds a fresh translator, so nothing one case
 * leaves behind reaches the next.
 */
#include "platform/shell/sdl_events.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

namespace tolvan {
namespace {

// Every builder stamps this id on its event, and Queue::run expects each translated event to name
// it back.
constexpr WindowId kWin = 7;

SDL_Event key(Uint32 type, SDL_Keycode sym, Uint16 mod) {
  SDL_Event e{};
  e.type = type;
  e.key.windowID = kWin;
  // The state field is set to match the type, as SDL itself sets it, so the translator sees a
  // consistent event whichever field it reads.
  e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.sym = sym;
  e.key.keysym.mod = mod;
  return e;
}
SDL_Event down(SDL_Keycode sym, Uint16 mod = 0) { return key(SDL_KEYDOWN, sym, mod); }
SDL_Event up(SDL_Keycode sym, Uint16 mod = 0) { return key(SDL_KEYUP, sym, mod); }
SDL_Event text(const char* t) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  e.text.windowID = kWin;
  // strncpy stops one byte short of the buffer. The zero-initialised event supplies the
  // terminator, so even over-long text stays a terminated C string.
  std::strncpy(e.text.text, t, sizeof e.text.text - 1);
  return e;
}
SDL_Event window(Uint8 what, int a = 0, int b = 0) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.windowID = kWin;
  e.window.event = what;
  e.window.data1 = a;
  e.window.data2 = b;
  return e;
}
// preciseX and preciseY carry fractional notches. SDL_MOUSEWHEEL_FLIPPED marks a reversed device,
// whose y the tests below expect to be negated.
SDL_Event wheel(float x, float y, Uint32 direction = SDL_MOUSEWHEEL_NORMAL) {
  SDL_Event e{};
  e.type = SDL_MOUSEWHEEL;
  e.wheel.windowID = kWin;
  e.wheel.preciseX = x;
  e.wheel.preciseY = y;
  e.wheel.direction = direction;
  return e;
}
SDL_Event motion(int x, int y) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.windowID = kWin;
  e.motion.x = x;
  e.motion.y = y;
  return e;
}
SDL_Event button(Uint32 type, Uint8 b, int x, int y) {
  SDL_Event e{};
  e.type = type;
  e.button.windowID = kWin;
  e.button.button = b;
  e.button.x = x;
  e.button.y = y;
  return e;
}

// A queue of synthetic events read the way the loop reads SDL's.
class Queue : public SdlEventSource {
 public:
  explicit Queue(std::vector<SDL_Event> events) : events_(events.begin(), events.end()) {}
  // The translator calls this after a key press to claim the text it produced. Only an
  // SDL_TEXTINPUT at the very front counts, so text behind another event (a key up, the next key
  // down) is left for its own turn.
  std::optional<SDL_Event> take_text_input() override {
    if (events_.empty() || events_.front().type != SDL_TEXTINPUT) return std::nullopt;
    SDL_Event e = events_.front();
    events_.pop_front();
    return e;
  }
  // Drains the deque one event at a time. Text that translate took through take_text_input is
  // already gone when the loop looks again, so it is never translated twice.
  std::vector<WindowEvent> run(SdlEventTranslator& t) {
    std::vector<WindowEvent> out;
    while (!events_.empty()) {
      SDL_Event e = events_.front();
      events_.pop_front();
      // One SDL event may yield several WindowEvents, each paired with its window id.
      for (auto& [id, ev] : t.translate(e, *this).events) {
        EXPECT_EQ(id, kWin);
        out.push_back(ev);
      }
    }
    return out;
  }

 private:
  std::deque<SDL_Event> events_;
};

// Keeps only the KeyEvents, in order, dropping modifier changes and other events.
std::vector<KeyEvent> keys(const std::vector<WindowEvent>& events) {
  std::vector<KeyEvent> out;
  for (const WindowEvent& e : events)
    if (auto* k = std::get_if<KeyboardInput>(&e)) out.push_back(k->event);
  return out;
}

// Keeps only the modifier bit sets, in the order the changes came.
std::vector<std::uint32_t> modifier_changes(const std::vector<WindowEvent>& events) {
  std::vector<std::uint32_t> out;
  for (const WindowEvent& e : events)
    if (auto* m = std::get_if<ModifiersChanged>(&e)) out.push_back(m->modifiers.bits);
  return out;
}

TEST(SdlEvents, PairsEachKeyWithTheTextThatFollowsIt) {
  struct Want {
    Key logical, bare;
    std::optional<std::string> text;
    bool pressed = true;
  };
  struct Case {
    const char* name;
    std::vector<SDL_Event> events;
    std::vector<Want> want;
  };
  // In the Super case the first press claims the text behind it. The second press then finds
  // nothing at the front and gets none. Text with no key before it becomes a key event of its own,
  // with the text as its logical key and an unidentified bare key.
  const Case cases[] = {
      {"Shift+a", {down('a', KMOD_LSHIFT), text("A")}, {{Key::of("A"), Key::of("a"), "A"}}},
      {"Ctrl+s produces no text", {down('s', KMOD_LCTRL)}, {{Key::of("s"), Key::of("s"), {}}}},
      {"Ctrl+Shift+s still reads upper case",
       {down('s', KMOD_LCTRL | KMOD_LSHIFT)},
       {{Key::of("S"), Key::of("s"), {}}}},
      {"Super+a keeps its own text and the next key gets none",
       {down('a', KMOD_LGUI), text("a"), down('b', KMOD_LGUI)},
       {{Key::of("a"), Key::of("a"), "a"}, {Key::of("b"), Key::of("b"), {}}}},
      {"two letters typed quickly",
       {down('x'), text("x"), up('x'), down('y'), text("y")},
       {{Key::of("x"), Key::of("x"), "x"},
        {Key::of("x"), Key::of("x"), {}, false},
        {Key::of("y"), Key::of("y"), "y"}}},
      {"Space is named and still types",
       {down(SDLK_SPACE), text(" ")},
       {{Key::of(NamedKey::Space), Key::of(NamedKey::Space), " "}}},
      {"Enter", {down(SDLK_RETURN)}, {{Key::of(NamedKey::Enter), Key::of(NamedKey::Enter), {}}}},
      {"a layout letter outside ASCII",
       {down(0xE9), text("\xC3\xA9")},
       {{Key::of("\xC3\xA9"), Key::of("\xC3\xA9"), "\xC3\xA9"}}},
      {"text with no key before it",
       {text("\xE2\x82\xAC")},
       {{Key::of("\xE2\x82\xAC"), Key::unidentified(), "\xE2\x82\xAC"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SdlEventTranslator t;
    std::vector<KeyEvent> got = keys(Queue(c.events).run(t));
    ASSERT_EQ(got.size(), c.want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].logical_key, c.want[i].logical) << i;
      EXPECT_EQ(got[i].key_without_modifiers, c.want[i].bare) << i;
      EXPECT_EQ(got[i].text, c.want[i].text) << i;
      EXPECT_EQ(got[i].pressed, c.want[i].pressed) << i;
    }
  }
}

TEST(SdlEvents, SynthesisesModifierChanges) {
  constexpr auto kShift = Modifiers::kShift, kControl = Modifiers::kControl, kAlt = Modifiers::kAlt,
                 kSuper = Modifiers::kSuper;
  struct Case {
    const char* name;
    std::vector<SDL_Event> events;
    std::vector<std::uint32_t> want;
  };
  const Case cases[] = {
      {"press and release Shift around a letter",
       {down(SDLK_LSHIFT, KMOD_LSHIFT), down('a', KMOD_LSHIFT), text("A"), up(SDLK_LSHIFT, 0)},
       {kShift, 0}},
      {"either Control, Alt and Super",
       {down(SDLK_RCTRL, KMOD_RCTRL), down(SDLK_LALT, KMOD_RCTRL | KMOD_LALT),
        down(SDLK_RGUI, KMOD_RCTRL | KMOD_LALT | KMOD_RGUI)},
       {kControl, kControl | kAlt, kControl | kAlt | kSuper}},
      {"Caps Lock is not a modifier", {down('a', KMOD_CAPS), text("A")}, {}},
      {"focus gain reports the state even when unchanged",
       {window(SDL_WINDOWEVENT_FOCUS_GAINED), window(SDL_WINDOWEVENT_FOCUS_GAINED)},
       {kControl, kControl}},
      {"focus loss lets go of held keys",
       {down(SDLK_LCTRL, KMOD_LCTRL), window(SDL_WINDOWEVENT_FOCUS_LOST), down('a'), text("a")},
       {kControl, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SdlEventTranslator t;
    // current_modifiers is stubbed to answer Control. Each focus gain reports that answer, even
    // twice in a row. In the focus-loss case, Control down gives kControl and the loss gives 0,
    // and the plain a that follows changes nothing.
    t.current_modifiers = [] { return Modifiers{Modifiers::kControl}; };
    EXPECT_EQ(modifier_changes(Queue(c.events).run(t)), c.want);
  }
}

TEST(SdlEvents, WheelPositiveYScrollsTowardTheTop) {
  struct Case {
    SDL_Event event;
    float dx, dy;
  };
  // Positive y is kept, positive x is negated, and FLIPPED negates y. So 0.5, 0.25 becomes -0.5,
  // 0.25, and a flipped 1 becomes -1.
  const Case cases[] = {
      {wheel(0, 1), 0, 1},    // a notch away from the user: toward the top
      {wheel(0, -2), 0, -2},  // two notches toward the user
      {wheel(0, 1, SDL_MOUSEWHEEL_FLIPPED), 0, -1},
      {wheel(1, 0), -1, 0},  // tilted right: the content moves left
      {wheel(0.5f, 0.25f), -0.5f, 0.25f},
  };
  for (const Case& c : cases) {
    SdlEventTranslator t;
    std::vector<WindowEvent> got = Queue({c.event}).run(t);
    ASSERT_EQ(got.size(), 1u);
    const MouseWheel& w = std::get<MouseWheel>(got[0]);
    EXPECT_EQ(w.dx, c.dx);
    EXPECT_EQ(w.dy, c.dy);
  }
}

TEST(SdlEvents, WindowAndPointerEvents) {
  SdlEventTranslator t;
  // The stub makes the trailing SDL_WINDOWEVENT_HIT_TEST become a HitTestPress carrying the point
  // 12, 3 and a move area.
  t.last_hit_test = [](WindowId) { return HitTestPress{12, 3, HitTestResult::move()}; };
  // Exposure yields no WindowEvent. The translator reports the exposed window in Output::exposed
  // instead.
  SdlEventTranslator::Output exposed = [&] {
    Queue q({});
    return t.translate(window(SDL_WINDOWEVENT_EXPOSED), q);
  }();
  EXPECT_EQ(exposed.exposed, kWin);
  EXPECT_TRUE(exposed.events.empty());

  std::vector<WindowEvent> got =
      Queue({window(SDL_WINDOWEVENT_SIZE_CHANGED, 640, 480), window(SDL_WINDOWEVENT_MOVED, -5, 9),
             window(SDL_WINDOWEVENT_CLOSE), motion(10, 20),
             button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 20),
             // The pointer moved without a motion event (a system move ended).
             button(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 30, 40), window(SDL_WINDOWEVENT_HIT_TEST)})
          .run(t);
  // Seven SDL events give eight WindowEvents. The right release at 30, 40 differs from the last
  // known point 10, 20, so a CursorMoved comes first. The left press at 10, 20 matches the motion
  // and adds nothing.
  ASSERT_EQ(got.size(), 8u);
  EXPECT_EQ(std::get<Resized>(got[0]).width, 640u);
  EXPECT_EQ(std::get<Resized>(got[0]).height, 480u);
  EXPECT_EQ(std::get<Moved>(got[1]).x, -5);
  EXPECT_TRUE(std::holds_alternative<CloseRequested>(got[2]));
  EXPECT_EQ(std::get<CursorMoved>(got[3]).y, 20);
  EXPECT_EQ(std::get<MouseInput>(got[4]).button, MouseButton::Left);
  EXPECT_TRUE(std::get<MouseInput>(got[4]).pressed);
  EXPECT_EQ(std::get<CursorMoved>(got[5]).x, 30);
  EXPECT_EQ(std::get<MouseInput>(got[6]).button, MouseButton::Right);
  EXPECT_FALSE(std::get<MouseInput>(got[6]).pressed);
  EXPECT_EQ(std::get<HitTestPress>(got[7]).area, HitTestResult::move());
  EXPECT_EQ(std::get<HitTestPress>(got[7]).x, 12);
}

TEST(SdlEvents, KeycodesToKeys) {
  struct Case {
    SDL_Keycode code;
    Key want;
  };
  // Keypad Enter maps to Enter, but keypad digits come out unidentified. A printable keycode
  // beyond ASCII such as 0xDF becomes a key holding its UTF-8 encoding.
  const Case cases[] = {
      {SDLK_KP_ENTER, Key::of(NamedKey::Enter)},
      {SDLK_F5, Key::of(NamedKey::F5)},
      {SDLK_F12, Key::of(NamedKey::F12)},
      {SDLK_LEFT, Key::of(NamedKey::ArrowLeft)},
      {SDLK_RGUI, Key::of(NamedKey::Super)},
      {'1', Key::of("1")},
      {0xDF, Key::of("\xC3\x9F")},  // ß
      {SDLK_KP_1, Key::unidentified()},
      {SDLK_UNKNOWN, Key::unidentified()},
  };
  for (const Case& c : cases) EXPECT_EQ(key_from_keycode(c.code), c.want) << c.code;
}

}  // namespace
}  // namespace tolvan
