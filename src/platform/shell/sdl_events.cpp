/*
 * Maps SDL keycodes and modifier masks to the shell's keys and modifiers, and turns one SDL event
 * per call into zero or more window events tagged with their window id. The translator keeps state
 * across calls: the last modifier mask it sent and each window's last pointer point. It uses these
 * to drop repeats. On a key press it takes the following SDL_TEXTINPUT from the source, so that
 * text rides on the key instead of arriving alone. Exposure is reported in Output::exposed rather
 * than as an event, and mouse events that SDL makes from touch are ignored.
 */
#include "platform/shell/sdl_events.h"

#include <string>

#include "platform/unicode.h"

namespace tolvan {

// Named keys are tried first, then function keys by offset, then the keycode read as a character;
// anything else is unidentified.
Key key_from_keycode(SDL_Keycode code) {
  switch (code) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return Key::of(NamedKey::Enter);
    case SDLK_TAB:
      return Key::of(NamedKey::Tab);
    case SDLK_SPACE:
      return Key::of(NamedKey::Space);
    case SDLK_BACKSPACE:
      return Key::of(NamedKey::Backspace);
    case SDLK_ESCAPE:
      return Key::of(NamedKey::Escape);
    case SDLK_DELETE:
      return Key::of(NamedKey::Delete);
    case SDLK_INSERT:
      return Key::of(NamedKey::Insert);
    case SDLK_HOME:
      return Key::of(NamedKey::Home);
    case SDLK_END:
      return Key::of(NamedKey::End);
    case SDLK_PAGEUP:
      return Key::of(NamedKey::PageUp);
    case SDLK_PAGEDOWN:
      return Key::of(NamedKey::PageDown);
    case SDLK_LEFT:
      return Key::of(NamedKey::ArrowLeft);
    case SDLK_RIGHT:
      return Key::of(NamedKey::ArrowRight);
    case SDLK_UP:
      return Key::of(NamedKey::ArrowUp);
    case SDLK_DOWN:
      return Key::of(NamedKey::ArrowDown);
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
      return Key::of(NamedKey::Shift);
    case SDLK_LCTRL:
    case SDLK_RCTRL:
      return Key::of(NamedKey::Control);
    case SDLK_LALT:
    case SDLK_RALT:
      return Key::of(NamedKey::Alt);
    case SDLK_LGUI:
    case SDLK_RGUI:
      return Key::of(NamedKey::Super);
    case SDLK_CAPSLOCK:
      return Key::of(NamedKey::CapsLock);
    case SDLK_NUMLOCKCLEAR:
      return Key::of(NamedKey::NumLock);
    case SDLK_SCROLLLOCK:
      return Key::of(NamedKey::ScrollLock);
    case SDLK_PRINTSCREEN:
      return Key::of(NamedKey::PrintScreen);
    case SDLK_PAUSE:
      return Key::of(NamedKey::Pause);
    case SDLK_APPLICATION:
      return Key::of(NamedKey::ContextMenu);
    default:
      break;
  }
  // This relies on F1 to F12 being consecutive in both enums: SDLK_F5 is SDLK_F1 + 4, so it
  // becomes NamedKey::F1 + 4.
  if (code >= SDLK_F1 && code <= SDLK_F12)
    return Key::of(static_cast<NamedKey>(static_cast<int>(NamedKey::F1) + (code - SDLK_F1)));
  // Keycodes outside the scancode range are the Unicode character of the key as
  // the layout reads it without modifiers.
  if ((code & SDLK_SCANCODE_MASK) == 0 && code >= 0x20 && code != 0x7F && code <= 0x10FFFF &&
      !(code >= 0xD800 && code <= 0xDFFF)) {
    // Only printable scalars get here: control codes, DEL, surrogates and values beyond Unicode
    // are refused before append_utf8. For example, 0x61 becomes the text "a".
    std::string text;
    append_utf8(text, static_cast<char32_t>(code));
    return Key::of(std::move(text));
  }
  return Key::unidentified();
}

// Each KMOD_ mask covers both the left and right keys, so either side sets the bit; lock keys such
// as Caps Lock and Num Lock are dropped.
Modifiers modifiers_from_sdl(Uint16 mod) {
  Modifiers m;
  if (mod & KMOD_SHIFT) m.bits |= Modifiers::kShift;
  if (mod & KMOD_CTRL) m.bits |= Modifiers::kControl;
  if (mod & KMOD_ALT) m.bits |= Modifiers::kAlt;
  if (mod & KMOD_GUI) m.bits |= Modifiers::kSuper;
  return m;
}

// modifiers_ is one mask for all windows, so it is compared with whatever was last sent to any
// window; `always` sends even when nothing changed.
void SdlEventTranslator::set_modifiers(Output& out, WindowId window, Modifiers mods, bool always) {
  if (!always && mods == modifiers_) return;
  modifiers_ = mods;
  out.events.emplace_back(window, ModifiersChanged{mods});
}

// A window's first point is always sent; after that, CursorMoved goes out only when x or y differs
// from the stored point.
void SdlEventTranslator::cursor_at(Output& out, WindowId window, double x, double y) {
  auto it = pointer_.find(window);
  if (it != pointer_.end() && it->second == std::make_pair(x, y)) return;
  pointer_[window] = {x, y};
  out.events.emplace_back(window, CursorMoved{x, y});
}

SdlEventTranslator::Output SdlEventTranslator::translate(const SDL_Event& e,
                                                         SdlEventSource& source) {
  Output out;
  switch (e.type) {
    case SDL_WINDOWEVENT: {
      const WindowId w = e.window.windowID;
      switch (e.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          // SDL2 on X11 does not scale window coordinates: they are pixels.
          out.events.emplace_back(w, Resized{static_cast<std::uint32_t>(e.window.data1),
                                             static_cast<std::uint32_t>(e.window.data2)});
          break;
        case SDL_WINDOWEVENT_MOVED:
          out.events.emplace_back(w, Moved{e.window.data1, e.window.data2});
          break;
        case SDL_WINDOWEVENT_CLOSE:
          out.events.emplace_back(w, CloseRequested{});
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: {
          out.events.emplace_back(w, Focused{true});
          // Keys pressed or released while another window had the focus left
          // no trace; the window learns the state afresh.
          Modifiers now = current_modifiers
                              ? current_modifiers()
                              : modifiers_from_sdl(static_cast<Uint16>(SDL_GetModState()));
          // This is forced, so the newly focused window gets the mask even when it equals the last
          // one sent elsewhere.
          set_modifiers(out, w, now, true);
          break;
        }
        case SDL_WINDOWEVENT_FOCUS_LOST:
          // Releases go to the next window, so nothing stays held here.
          set_modifiers(out, w, Modifiers{}, false);
          out.events.emplace_back(w, Focused{false});
          break;
        case SDL_WINDOWEVENT_EXPOSED:
          // Only one exposed window fits per call; the caller, not the event list, turns it into a
          // redraw.
          out.exposed = w;
          break;
        case SDL_WINDOWEVENT_HIT_TEST:
          // With no callback, or no recorded press for the window, the notice yields nothing.
          if (last_hit_test) {
            if (std::optional<HitTestPress> press = last_hit_test(w))
              out.events.emplace_back(w, *press);
          }
          break;
        default:
          break;
      }
      break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      const WindowId w = e.key.windowID;
      const bool pressed = e.type == SDL_KEYDOWN;
      // The modifier change is queued ahead of the key, so the key is read under the new mask.
      set_modifiers(out, w, modifiers_from_sdl(e.key.keysym.mod), false);
      KeyEvent key;
      key.pressed = pressed;
      key.repeat = e.key.repeat != 0;
      key.key_without_modifiers = key_from_keycode(e.key.keysym.sym);
      // Only presses take text; a release leaves any following SDL_TEXTINPUT to be translated on
      // its own.
      if (pressed) {
        if (std::optional<SDL_Event> text = source.take_text_input())
          key.text = std::string(text->text.text);
      }
      // Named keys stay named; otherwise the produced text wins (for example "@" from a key whose
      // unmodified key is "2"); otherwise the unmodified key is used.
      if (key.key_without_modifiers.kind == Key::Kind::Named) {
        key.logical_key = key.key_without_modifiers;
      } else if (key.text && !key.text->empty()) {
        key.logical_key = Key::of(*key.text);
      } else {
        key.logical_key = key.key_without_modifiers;
        // Without text (Ctrl+Shift+s, a release) the layout's case still shows.
        std::string& t = key.logical_key.text;
        // Shift and Caps Lock cancel each other: either one alone gives upper case, and both
        // together give lower. Only a single ASCII letter changes, so Ctrl+Shift+s gives "S".
        const bool upper =
            ((e.key.keysym.mod & KMOD_SHIFT) != 0) != ((e.key.keysym.mod & KMOD_CAPS) != 0);
        if (upper && t.size() == 1 && t[0] >= 'a' && t[0] <= 'z')
          t[0] = static_cast<char>(t[0] - 'a' + 'A');
      }
      out.events.emplace_back(w, KeyboardInput{std::move(key)});
      break;
    }
    case SDL_TEXTINPUT: {
      // Text without a key in front of it (an input method, a pasted sequence)
      // still arrives as a key press carrying its text.
      KeyEvent key;
      key.text = std::string(e.text.text);
      // Empty text produces no event.
      if (key.text->empty()) break;
      key.logical_key = Key::of(*key.text);
      out.events.emplace_back(e.text.windowID, KeyboardInput{std::move(key)});
      break;
    }
    case SDL_MOUSEMOTION:
      // Mouse events that SDL synthesises from touch are dropped here and for buttons and the
      // wheel.
      if (e.motion.which == SDL_TOUCH_MOUSEID) break;
      cursor_at(out, e.motion.windowID, e.motion.x, e.motion.y);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (e.button.which == SDL_TOUCH_MOUSEID) break;
      const WindowId w = e.button.windowID;
      // Presses are handled where the pointer is; a press after a move the
      // window did not see (a system move just ended) must not use a stale point.
      cursor_at(out, w, e.button.x, e.button.y);
      // Buttons beyond the five named ones map to Other.
      MouseButton b = MouseButton::Other;
      switch (e.button.button) {
        case SDL_BUTTON_LEFT:
          b = MouseButton::Left;
          break;
        case SDL_BUTTON_RIGHT:
          b = MouseButton::Right;
          break;
        case SDL_BUTTON_MIDDLE:
          b = MouseButton::Middle;
          break;
        case SDL_BUTTON_X1:
          b = MouseButton::Back;
          break;
        case SDL_BUTTON_X2:
          b = MouseButton::Forward;
          break;
        default:
          break;
      }
      out.events.emplace_back(w, MouseInput{b, e.type == SDL_MOUSEBUTTONDOWN});
      break;
    }
    case SDL_MOUSEWHEEL: {
      if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
      // SDL: y > 0 away from the user, x > 0 to the right. Ours: y > 0 moves the
      // content down (what is above comes into view), x > 0 moves it right.
      float x = e.wheel.preciseX, y = e.wheel.preciseY;
      // A flipped device reports inverted values; negating both axes restores SDL's usual sense
      // before the mapping below.
      if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) {
        x = -x;
        y = -y;
      }
      // Only x changes sign: a right tilt with preciseX 1 becomes x = -1, while a wheel turned
      // away with preciseY 1 stays y = 1.
      out.events.emplace_back(e.wheel.windowID, MouseWheel{-x, y});
      break;
    }
    default:
      break;
  }
  return out;
}

}  // namespace tolvan
