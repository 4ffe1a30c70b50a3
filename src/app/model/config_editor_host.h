#pragma once
// What the Git window lends the configuration code besides its plain state: the
// text system it shares with the configuration editor, the GL objects the
// editor's drawing shares, the window's own text side that a new UI font
// reaches, and the application's loads of init.lua. Tests lend a fixed-advance font system, no GL
// and a recording text side.
#include <string_view>

namespace tolvan {

class ConfigReloads;
class FontSystem;
class GlContext;
class GlyphCache;

// The Git window's pre-shaped labels and text inputs.
class UiFontTarget {
 public:
  virtual ~UiFontTarget() = default;
  // Sets the caption glyphs ("–", "□", "✕") and the update banner's "Take me
  // there" and "Close" again in `family` (normal weight), and gives the commit
  // field and the dialog input the family (TextField::set_font_family: a field
  // whose family changes keeps its text, with the caret back at the start).
  virtual void set_ui_font(std::string_view family) = 0;
};

struct ConfigEditorHost {
  FontSystem& fonts;
  // Null where nothing is drawn: the editor then opens without a GPU side.
  const GlContext* gl = nullptr;
  GlyphCache* glyph_cache = nullptr;
  // Null until the Git window's text side exists; nothing is reshaped then.
  UiFontTarget* git_texts = nullptr;
  // The loads of init.lua after start-up, the application's; null loads nothing.
  ConfigReloads* config_loads = nullptr;
};

}  // namespace tolvan
