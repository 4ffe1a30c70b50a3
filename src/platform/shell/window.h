#pragma once
// A top-level window as the program drives it. The SDL2 shell implements it; tests
// of the windows use RecordingWindow (recording_window.h).
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/shell/window_events.h"

namespace tolvan {

// An image for the window's icon: RGBA, 8 bits a channel, rows top to bottom.
struct Icon {
  std::uint32_t width = 0, height = 0;
  std::vector<std::uint8_t> rgba;
};

// The six pointer shapes the windows use.
enum class CursorIcon { Default, Text, EwResize, NsResize, NeswResize, NwseResize };

// The double arrow a pointer over a border shows: along the axis a press there
// resizes.
CursorIcon resize_cursor(ResizeDirection direction);

struct PhysicalSize {
  std::uint32_t width = 0, height = 0;
  bool operator==(const PhysicalSize&) const = default;
};

struct PhysicalPosition {
  std::int32_t x = 0, y = 0;
  bool operator==(const PhysicalPosition&) const = default;
};

struct WindowAttributes {
  std::string title;
  // Inner size in logical pixels (multiplied by the scale factor); none leaves
  // the shell's default.
  std::optional<std::pair<double, double>> inner_size;
  // Outer position in physical pixels; none leaves the placement to the system.
  std::optional<PhysicalPosition> position;
  // The system's small (title area, task switcher) and large (taskbar) icons.
  // SDL takes one image, so the SDL shell uses the large one when both are set.
  std::optional<Icon> small_icon, large_icon;
  bool decorations = false;
  bool resizable = true;
  bool visible = true;
};

// Decides, for a point of the client area in physical pixels, whether a left
// press there starts a system move or resize. It runs on the UI thread inside the
// shell's event processing, so it must not re-enter the loop.
using HitTestFunction = std::function<HitTestResult(double x, double y)>;

class Window {
 public:
  virtual ~Window() = default;

  virtual WindowId id() const = 0;
  virtual void set_title(const std::string& title) = 0;
  virtual void set_icon(const Icon& icon) = 0;

  // Client area in physical pixels (0 by 0 is possible while minimised).
  virtual PhysicalSize inner_size() const = 0;
  // Asks for an inner size in logical pixels.
  virtual void set_inner_size(double width, double height) = 0;
  // The smallest client area the user may resize the window to, in physical
  // pixels. A window smaller than that is grown to it.
  virtual void set_minimum_size(PhysicalSize size) = 0;
  virtual PhysicalPosition outer_position() const = 0;
  virtual void set_outer_position(PhysicalPosition position) = 0;
  // Physical pixels per logical pixel.
  virtual double scale_factor() const = 0;

  // Minimise, or un-minimise (a window that was maximised comes back maximised).
  virtual void set_minimized(bool minimized) = 0;
  virtual bool is_minimized() const = 0;
  virtual void set_maximized(bool maximized) = 0;
  // Whether the window is maximised; while minimised, whether it will come back
  // maximised.
  virtual bool is_maximized() const = 0;
  // Brings the window to the front with the keyboard focus.
  virtual void focus_window() = 0;
  virtual bool has_focus() const = 0;
  virtual bool is_visible() const = 0;

  virtual void set_cursor(CursorIcon icon) = 0;
  // The hit test asked for every press (and for the pointer shape the system
  // shows while it moves or resizes); none makes every press reach the program.
  virtual void set_hit_test(HitTestFunction hit_test) = 0;

  // One RedrawRequested is delivered after the events that are queued now have
  // been handled, however often this is called before.
  virtual void request_redraw() = 0;

  // The system's window for the renderer (an SDL_Window* in the SDL shell);
  // null in fakes.
  virtual void* native_handle() const = 0;
};

// The system clipboard's text.
class Clipboard {
 public:
  virtual ~Clipboard() = default;
  // None when the clipboard holds no text or cannot be read.
  virtual std::optional<std::string> get_text() = 0;
  // False when the system refused the text.
  virtual bool set_text(const std::string& text) = 0;
};

}  // namespace tolvan
