#pragma once
// Turns SDL's events into the shell's window events. Kept apart from the loop so
// it is tested on synthetic SDL events without a display.
//
// What SDL does not give directly:
//   - a key's produced text arrives as a separate SDL_TEXTINPUT right after its
//     SDL_KEYDOWN; it is attached to that key;
//   - modifier changes are not events; one is made whenever the modifier mask of
//     a key event differs from the last one sent, and on every focus gain;
//   - a press swallowed by a system move or resize only shows as a hit-test
//     notice; the point comes from the window's hit test.
#include <SDL.h>

#include <functional>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/shell/window_events.h"

namespace tolvan {

// Where the translator reads events from.
class SdlEventSource {
 public:
  virtual ~SdlEventSource() = default;
  // Removes and returns the next event when it is an SDL_TEXTINPUT.
  virtual std::optional<SDL_Event> take_text_input() = 0;
};

// The key of an SDL keycode, read as the layout's key without modifiers.
Key key_from_keycode(SDL_Keycode code);

// SDL's modifier mask as the shell's bits.
Modifiers modifiers_from_sdl(Uint16 mod);

class SdlEventTranslator {
 public:
  struct Output {
    std::vector<std::pair<WindowId, WindowEvent>> events;
    // A window whose content was lost and must be drawn again.
    WindowId exposed = 0;
  };

  // The modifier state now (read on focus gain); SDL_GetModState by default.
  std::function<Modifiers()> current_modifiers;
  // The point and answer of a window's last hit test.
  std::function<std::optional<HitTestPress>(WindowId)> last_hit_test;

  Output translate(const SDL_Event& event, SdlEventSource& source);

 private:
  void set_modifiers(Output& out, WindowId window, Modifiers mods, bool always);
  void cursor_at(Output& out, WindowId window, double x, double y);

  Modifiers modifiers_;
  std::unordered_map<WindowId, std::pair<double, double>> pointer_;
};

}  // namespace tolvan
