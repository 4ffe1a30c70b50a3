#pragma once
// tolvan's themes: every colour and a few sizes of both windows.
//   theme.h        Rgb, Theme, Theme::fallback, srgb_to_linear, builtin_theme
//   color.h        colour literals (parse_color, parse_graph_colors) and the quoted
//                  form used in warnings
//   theme_table.h  reading a Lua theme table over a base theme
//   lua_sandbox.h  LuaSandbox, the guarded Lua state shared with the configuration loader
//   warnings.h     the sink that configuration warnings are written through
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolvan {

// A colour as sRGB-encoded bytes, the way themes write it.
struct Rgb {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;

  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// 0xRRGGBB as written in theme sources (the top byte is ignored).
constexpr Rgb rgb_hex(std::uint32_t v) {
  return Rgb{static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8),
             static_cast<std::uint8_t>(v)};
}

// The colour packed as 0xFFRRGGBB: the default colour of text areas and the colour
// of highlight spans.
constexpr std::uint32_t pack_argb(Rgb c) {
  return 0xFF000000u | (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | std::uint32_t{c.b};
}

// Linear red, green and blue by the sRGB decoding function, and the alpha
// unchanged: what GPU instances carry (the framebuffer encodes back to sRGB).
std::array<float, 4> srgb_to_linear(Rgb c, float alpha);

struct Theme {
  std::string name;
  // Commit-graph lane palette, used in turn per branch; never empty.
  std::vector<Rgb> graph_colors;
  float border_width = 1.0f;       // logical px; 0 hides the window outline
  float graph_lane_width = 14.0f;  // logical px between graph lanes
  float graph_line_width = 1.6f;   // logical px
  float graph_node_scale = 1.0f;   // size factor of the graph's node dots

  Rgb bg;            // the page: windows and text areas
  Rgb fg;            // ordinary text
  Rgb sel;           // selection wash, drawn under text with partial alpha
  Rgb dim;           // secondary text, inactive icons
  Rgb panel;         // title bar, toolbar, side panel
  Rgb cur_line;      // the line that holds the caret
  Rgb border;        // outline around the borderless windows
  Rgb head_dot;      // inner dot marking HEAD in the commit graph
  Rgb git_badge;     // count badges on the Commit, Pull and Push icons
  Rgb diff_add;      // added diff lines
  Rgb diff_removed;  // removed diff lines
  Rgb diff_hunk;     // hunk headers
  Rgb conflict;      // files with merge conflicts
  Rgb keyword;       // Lua syntax colours from here on
  Rgb function;
  Rgb type;
  Rgb string;
  Rgb comment;
  Rgb number;

  // The last-resort theme, built in code so it exists even when no Lua source
  // can be run.
  static Theme fallback();

  friend bool operator==(const Theme&, const Theme&) = default;
};

// The built-in themes by name, in their fixed order; "eink" is the default. Each
// is a Lua source embedded in the program (builtin_themes.cpp).
inline constexpr std::array<std::string_view, 5> kBuiltinThemes = {"eink", "space", "forest",
                                                                   "deep_ocean", "mars"};

// Runs the embedded Lua source of a built-in theme. None for an unknown name
// (case-sensitive, no message: the caller reports it). A source that fails to run
// writes a warning and gives Theme::fallback.
std::optional<Theme> builtin_theme(std::string_view name);

}  // namespace tolvan
