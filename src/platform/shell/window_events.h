#pragma once
// What a window tells the program: the events of the window shell, in physical
// pixels of the client area (origin top-left, y down).
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace tolvan {

// Identifies a window in events; 0 is no window.
using WindowId = std::uint32_t;

// Modifier bits as the windows store them.
struct Modifiers {
  static constexpr std::uint32_t kShift = 0x4;
  static constexpr std::uint32_t kControl = 0x20;
  static constexpr std::uint32_t kAlt = 0x100;
  static constexpr std::uint32_t kSuper = 0x800;

  std::uint32_t bits = 0;

  bool shift() const { return bits & kShift; }
  bool control() const { return bits & kControl; }
  bool alt() const { return bits & kAlt; }
  bool super() const { return bits & kSuper; }
  bool operator==(const Modifiers&) const = default;
};

// Keys that have a name rather than a character.
enum class NamedKey {
  Enter,
  Tab,
  Space,
  Backspace,
  Escape,
  Delete,
  Insert,
  Home,
  End,
  PageUp,
  PageDown,
  ArrowLeft,
  ArrowRight,
  ArrowUp,
  ArrowDown,
  Shift,
  Control,
  Alt,
  Super,
  CapsLock,
  NumLock,
  ScrollLock,
  PrintScreen,
  Pause,
  ContextMenu,
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
};

// A logical key: a named key, the character(s) the key stands for, or a key the
// shell cannot identify.
struct Key {
  enum class Kind { Named, Character, Unidentified };
  Kind kind = Kind::Unidentified;
  NamedKey named = NamedKey::Enter;  // when Named
  std::string text;                  // when Character: UTF-8, never empty

  static Key of(NamedKey k) { return {Kind::Named, k, {}}; }
  static Key of(std::string chars) { return {Kind::Character, NamedKey::Enter, std::move(chars)}; }
  static Key unidentified() { return {}; }

  bool is(NamedKey k) const { return kind == Kind::Named && named == k; }
  bool operator==(const Key&) const = default;
};

struct KeyEvent {
  // The key with the modifiers applied as the layout does (Shift+a is "A").
  Key logical_key;
  // The key as it reads with no modifier held (Shift+a and Ctrl+a are both "a").
  Key key_without_modifiers;
  // The text the press produced (Ctrl+s produces none); only on presses.
  std::optional<std::string> text;
  bool pressed = true;
  bool repeat = false;
};

enum class MouseButton { Left, Right, Middle, Back, Forward, Other };

// Where a press landed as the window's hit test answered it.
enum class ResizeDirection : std::uint8_t {
  East,
  North,
  NorthEast,
  NorthWest,
  South,
  SouthEast,
  SouthWest,
  West,
};

struct HitTestResult {
  enum class Kind { Normal, Move, Resize };
  Kind kind = Kind::Normal;
  ResizeDirection direction = ResizeDirection::East;  // when Resize

  static HitTestResult normal() { return {}; }
  static HitTestResult move() { return {Kind::Move, ResizeDirection::East}; }
  static HitTestResult resize(ResizeDirection d) { return {Kind::Resize, d}; }
  bool operator==(const HitTestResult&) const = default;
};

// The events.
struct Resized {
  std::uint32_t width = 0, height = 0;  // client area, physical pixels
};
struct Moved {
  std::int32_t x = 0, y = 0;  // outer position, physical pixels
};
struct CloseRequested {};
struct Focused {
  bool gained = false;
};
struct ModifiersChanged {
  Modifiers modifiers;
};
struct KeyboardInput {
  KeyEvent event;
};
struct CursorMoved {
  double x = 0, y = 0;
};
struct MouseInput {
  MouseButton button = MouseButton::Left;
  bool pressed = true;
};
// Wheel movement in lines (notches). Positive y: the wheel turned away from the
// user; the view scrolls toward the top of the content. Positive x: the view
// scrolls toward the left end.
struct MouseWheel {
  float dx = 0, dy = 0;
};
struct ScaleFactorChanged {
  double scale = 1.0;
};
struct RedrawRequested {};
// A left press that the system took for a move or resize (the program never saw
// it as a MouseInput); it still counts for double-press detection.
struct HitTestPress {
  double x = 0, y = 0;
  HitTestResult area;
};

using WindowEvent = std::variant<Resized, Moved, CloseRequested, Focused, ModifiersChanged,
                                 KeyboardInput, CursorMoved, MouseInput, MouseWheel,
                                 ScaleFactorChanged, RedrawRequested, HitTestPress>;

}  // namespace tolvan
