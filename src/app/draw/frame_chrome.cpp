/*
 * Builds the chrome part of each Git window frame in two stages. First, prepare_chrome reads the
 * window state and the pointer. It fills a ChromeFrame with tab offsets and hover, the status line
 * and badges, and the caption button and toolbar slot under the pointer, and it sets the label
 * buffers in GitWindowText. Then draw_chrome appends quads, lines and masks for the title band and
 * toolbar. After that, push_caption_texts, push_tab_and_toolbar_texts and push_empty_state append
 * text areas that point at those buffers. The pushes need that frame's prepare_chrome to run
 * first, because it sizes tab_title_buffers to the tab count and measures the status width they
 * place against. settle_tab_strip alone here changes window state, keeping tab positions and
 * scroll consistent with the tab list.
 */
#include "app/draw/frame_chrome.h"

#include <algorithm>
#include <cmath>

#include "app/actions/worker_jobs.h"
#include "app/draw/drawing_helpers.h"
#include "app/layout/dialog_layout.h"
#include "app/layout/file_status_layout.h"
#include "app/layout/git_window_metrics.h"
#include "app/layout/main_layout.h"
#include "app/layout/toolbar_buttons.h"
#include "gfx/window_chrome.h"
#include "platform/numeric.h"
#include "platform/unicode.h"
#include "text/label_text.h"
#include "ui/caption_buttons.h"

namespace tolvan {
namespace {

// Metrics are in unscaled units and are multiplied by the scale s where they are used.
constexpr const GitWindowMetrics& M = kGitMetrics;

// Hover stays empty in three cases: while the tab scrollbar is dragged, while the pointer is
// outside the title band (y below 0, or at or past title_height), and once a tab drag has left its
// Pending state. A close-box hit also sets body, so the tab shows its hover wash along with the
// close wash.
TabHover tab_hover(const GitWindowState& w, const FrameGeometry& g) {
  TabHover h;
  if (w.tab_scrollbar_drag || !(g.pointer.y >= 0 && g.pointer.y < g.window.title_height)) return h;
  if (w.tab_drag && w.tab_drag->state != TabDrag::State::Pending) return h;
  const auto [what, index] = hit_tab_strip(w, g.pointer.x, g.pointer.y);
  switch (what) {
    case TabStripHit::Tab:
      h.body = index;
      break;
    case TabStripHit::CloseBox:
      h.body = index;
      h.close = index;
      break;
    case TabStripHit::NewTab:
      h.new_tab = true;
      break;
    case TabStripHit::Thumb:
      h.thumb = true;
      break;
    case TabStripHit::Empty:
      break;
  }
  return h;
}

// A badge's type, against the labels'.
constexpr float kBadgeScale = 0.72f;

// A toolbar label's and badge's clip: a little beyond its slot on both sides,
// over the toolbar band.
TextBounds toolbar_label_clip(const LayoutRect& slot, float title, float s) {
  // The right edge is measured from the slot's left x, not from its right edge. The vertical band
  // runs from the title's bottom to the slot's bottom.
  return text_bounds(slot.x - M.toolbar_label_clip_left * s, title,
                     slot.x + M.toolbar_label_clip_right * s, slot.bottom());
}

// The drawn icon of one toolbar button, centred at (cx, cy).
void push_toolbar_icon(GitFrame& f, ToolbarAction action, float cx, float cy, float s,
                       const std::array<float, 4>& colour) {
  // Sizes scale with s, but the stroke never drops below 1 px. Dots are squares 1.8 strokes wide,
  // centred on their point by the half side h.
  const float r = M.toolbar_icon_radius * s;
  const float w = std::max(1.0f, M.toolbar_icon_stroke * s);
  const float d = 1.8f * w;
  const float h = d / 2;
  auto line = [&](float ax, float ay, float bx, float by) {
    f.lines.push_back(LineInstance{{ax, ay}, {bx, by}, {w, 0, 0, 0}, colour});
  };
  auto dot = [&](float x, float y) { add_quad(f, x - h, y - h, d, d, colour); };
  // Shapes are drawn in y-down coordinates within radius r of (cx, cy). Commit is a plus made of
  // two quads, and Fetch is a down arrow over a bar. Pull is a down arrow and Push an up arrow.
  // Branch and Merge are mirrored stems joined by a slant, with dots at the ends. Stash is a down
  // arrow over an open tray, Discard is a cross, and Tag is a left-pointing outline with a dot.
  switch (action) {
    case ToolbarAction::Commit:
      add_quad(f, cx - r, cy - w / 2, 2 * r, w, colour);
      add_quad(f, cx - w / 2, cy - r, w, 2 * r, colour);
      break;
    case ToolbarAction::Fetch:
      line(cx, cy - r, cx, cy + 0.35f * r);
      line(cx, cy + 0.5f * r, cx - 0.55f * r, cy - 0.1f * r);
      line(cx, cy + 0.5f * r, cx + 0.55f * r, cy - 0.1f * r);
      add_quad(f, cx - r, cy + 0.85f * r, 2 * r, w, colour);
      break;
    case ToolbarAction::Pull:
      line(cx, cy - r, cx, cy + r);
      line(cx, cy + r, cx - 0.6f * r, cy + 0.35f * r);
      line(cx, cy + r, cx + 0.6f * r, cy + 0.35f * r);
      break;
    case ToolbarAction::Push:
      line(cx, cy + r, cx, cy - r);
      line(cx, cy - r, cx - 0.6f * r, cy - 0.35f * r);
      line(cx, cy - r, cx + 0.6f * r, cy - 0.35f * r);
      break;
    case ToolbarAction::Branch: {
      const float a = cx - 0.5f * r, b = cx + 0.5f * r;
      line(a, cy - r, a, cy + r);
      line(a, cy - 0.1f * r, b, cy + 0.5f * r);
      line(b, cy + 0.5f * r, b, cy + r);
      dot(a, cy - r);
      dot(b, cy + r);
      break;
    }
    case ToolbarAction::Merge: {
      const float a = cx + 0.5f * r, b = cx - 0.5f * r;
      line(a, cy - r, a, cy + r);
      line(b, cy - r, b, cy - 0.1f * r);
      line(b, cy - 0.1f * r, a, cy + 0.5f * r);
      dot(b, cy - r);
      dot(a, cy + r);
      break;
    }
    case ToolbarAction::Stash:
      line(cx, cy - r, cx, cy - 0.05f * r);
      line(cx, cy - 0.05f * r, cx - 0.45f * r, cy - 0.45f * r);
      line(cx, cy - 0.05f * r, cx + 0.45f * r, cy - 0.45f * r);
      line(cx - r, cy + 0.2f * r, cx - r, cy + r);
      line(cx - r, cy + r, cx + r, cy + r);
      line(cx + r, cy + r, cx + r, cy + 0.2f * r);
      break;
    case ToolbarAction::Discard:
      line(cx - 0.8f * r, cy - 0.8f * r, cx + 0.8f * r, cy + 0.8f * r);
      line(cx + 0.8f * r, cy - 0.8f * r, cx - 0.8f * r, cy + 0.8f * r);
      break;
    case ToolbarAction::Tag: {
      const float p = cx - 0.3f * r, q = cx + r;
      line(p, cy - 0.75f * r, q, cy - 0.75f * r);
      line(q, cy - 0.75f * r, q, cy + 0.75f * r);
      line(q, cy + 0.75f * r, p, cy + 0.75f * r);
      line(p, cy + 0.75f * r, cx - r, cy);
      line(cx - r, cy, p, cy - 0.75f * r);
      dot(cx - 0.15f * r, cy);
      break;
    }
  }
}

// The tabs' places and hover, and one title buffer per tab.
void prepare_tab_strip(FrameContext& c, ChromeFrame& chrome) {
  const GitWindowState& w = c.w;
  GitWindowText& text = c.text;
  const float s = c.g.window.scale;
  // Tab positions are stored unscaled, so each x is the scaled, rounded position minus the scroll,
  // in pixels. With s = 1.5, a position of 120 and a scroll of 30, the tab starts at 150.
  chrome.tabs = tab_strip_metrics(w);
  chrome.tab_x.resize(w.tabs.size());
  for (std::size_t i = 0; i < w.tabs.size(); ++i)
    chrome.tab_x[i] = std::round(s * w.tab_positions[i]) - w.tab_scroll;
  // Every tab gets the same width when its title is cut.
  const std::vector<float> widths(w.tabs.size(), chrome.tabs.tab_width);
  const std::vector<std::string> titles = collect_tab_titles(w.tabs, widths, s);
  // The buffer list is trimmed or grown to exactly one buffer per tab, so tab_title_buffers[i]
  // exists for every tab index the text pushes use. New buffers get label metrics at the current
  // scale.
  if (text.tab_title_buffers.size() > w.tabs.size()) {
    text.tab_title_buffers.erase(
        text.tab_title_buffers.begin() + static_cast<std::ptrdiff_t>(w.tabs.size()),
        text.tab_title_buffers.end());
  }
  while (text.tab_title_buffers.size() < w.tabs.size())
    text.tab_title_buffers.emplace_back(git_text_metrics(kLabelLineHeight, s));
  // Titles are set again on every frame, so a changed title shows in the same frame.
  for (std::size_t i = 0; i < titles.size(); ++i)
    set_label_text(text.tab_title_buffers[i], text.font_system, titles[i], w.ui_font);
  chrome.hover = tab_hover(w, c.g);
}

// The text fields fill their text areas.
void size_text_fields(const GitWindowState& w, GitWindowText& text) {
  // The buffers are resized to their fields' text areas on each frame, following the current
  // layout and scale. The dialog input is sized only while a dialog with an input is laid out.
  const LayoutRect field = text_field_text_area(layout_file_status(w).commit_field, w.scale);
  text.commit_field.buffer().set_size(field.w, field.h);
  if (const auto dialog = layout_dialog(w); dialog && dialog->input) {
    const LayoutRect input = text_field_text_area(*dialog->input, w.scale);
    text.dialog_input.buffer().set_size(input.w, input.h);
  }
}

// The status line, cut to what the toolbar leaves it, and the badges:
// changed files on Commit, behind on Pull, ahead on Push.
void prepare_toolbar_texts(FrameContext& c, ChromeFrame& chrome) {
  const GitWindowState& w = c.w;
  GitWindowText& text = c.text;
  const float s = c.g.window.scale;
  chrome.status = status_line_text(w);
  if (chrome.status) {
    // The status line keeps its clearance from the last toolbar button.
    const float toolbar_end = toolbar_slot_rect(w, kToolbarButtons.size() - 1).right();
    // room is the number of character advances that fit between the last toolbar button plus its
    // clearance and the window's right edge. With width 1200, toolbar end 700, clearance 24,
    // advance 8 and s = 1, room is 59.5. A narrow window gives a small or negative room, and the
    // floor of 8 keeps that value from reaching the cast.
    const double room = (static_cast<double>(c.g.window.width) - toolbar_end -
                         static_cast<double>(M.status_clearance) * s) /
                        (kGitMetrics.char_advance * s);
    const auto limit = saturating_cast<std::size_t>(std::max(8.0, room));
    // Cut after the escapes, so the line counts the characters it draws.
    set_label_text(text.status_text, text.font_system,
                   truncate_with_ellipsis(escape_for_display(*chrome.status), limit), w.ui_font);
    // The measured width places the status text against the right edge and the spinner just to its
    // left.
    chrome.status_width = text.status_text.first_line_width();
  }
  chrome.badges = {{{0, 2, w.view.status.size()}, {2, 0, w.view.behind}, {3, 1, w.view.ahead}}};
  // Only badges with a non-zero count get text. Zero badges are skipped again when pushed, so a
  // buffer that still holds an older number is never shown.
  for (const ToolbarBadge& b : chrome.badges) {
    if (b.count != 0)
      set_label_text(text.badge_texts[b.buffer], text.font_system, std::to_string(b.count),
                     w.ui_font);
  }
}

// The title band, the caption button under the pointer, the tabs (every other
// tab in order, then the active one on top: it is also the one being dragged),
// the "+" hover, the strip's thumb and the configuration button's three dots.
void draw_title_band(FrameContext& c, const ChromeFrame& chrome) {
  const GitWindowState& w = c.w;
  const Theme& theme = w.theme;
  GitFrame& f = c.frame;
  const float s = c.g.window.scale, width = c.g.window.width, title = c.g.window.title_height,
              line = c.g.line_thickness;
  // The panel fill goes first, as the backdrop for the rest of the band. Close hover uses its own
  // fixed colour, and the other caption buttons get a selection wash.
  add_quad(f, 0, 0, width, title, srgb_to_linear(theme.panel, 1));
  const CaptionBar bar = git_caption_bar(w);
  if (chrome.caption != CaptionButton::None) {
    add_quad(f, caption_button_rect(bar, chrome.caption),
             chrome.caption == CaptionButton::Close ? kCloseButtonHover
                                                    : srgb_to_linear(theme.sel, 0.3f));
  }

  const float tw = chrome.tabs.tab_width;
  const float strip_end = chrome.tabs.visible_width;
  const TabHover& hover = chrome.hover;
  // Inactive tabs go first, in index order, and the active tab goes last, so its fill covers any
  // neighbour it overlaps. The bounds check skips an active index that is past the tab list.
  std::vector<std::size_t> order;
  for (std::size_t i = 0; i < w.tabs.size(); ++i)
    if (i != w.active_tab) order.push_back(i);
  if (w.active_tab && *w.active_tab < w.tabs.size()) order.push_back(*w.active_tab);
  for (const std::size_t i : order) {
    const float x = chrome.tab_x[i];
    // Each tab's fills are cut to the strip, from 0 to visible_width, so a tab scrolled partly out
    // does not spill past the left edge or into the new-tab area after the strip.
    const float x0 = std::max(0.0f, x);
    const float x1 = std::min(x + tw, strip_end);
    const bool active = w.active_tab == i;
    if (active) {
      if (x1 > x0) add_quad(f, x0, 0, x1 - x0, title, srgb_to_linear(theme.bg, 1));
    } else {
      if (hover.body == i && x1 > x0)
        add_quad(f, x0, 0, x1 - x0, title, srgb_to_linear(theme.sel, 0.15f));
      // No separator beside the active tab, whose own fill marks its edge.
      const float xs = x + tw - line;
      // The separator is a quad one line wide at the tab's right edge and half the band high. With
      // the active tab at index 3, tab 2 draws no separator. Separators that fall off either end
      // of the strip are skipped too.
      const bool before_active = w.active_tab && i + 1 == *w.active_tab;
      if (xs < strip_end && xs > 0 && !before_active)
        add_quad(f, xs, title * 0.25f, line, title * 0.5f, srgb_to_linear(theme.dim, 0.35f));
    }
    if (hover.close == i) {
      // The wash covers the close box the press takes, cut to the strip.
      const LayoutRect box = tab_close_box(x, tw, title, s);
      const float a = std::max(0.0f, box.x);
      const float b = std::min(strip_end, box.right());
      if (a < b) add_quad(f, a, box.y, b - a, box.h, srgb_to_linear(theme.sel, 0.35f));
    }
  }
  if (hover.new_tab)
    add_quad(f, strip_end + M.new_tab_hover_inset * s, (title - M.new_tab_hover_height * s) / 2,
             M.new_tab_hover_width * s, M.new_tab_hover_height * s,
             srgb_to_linear(theme.sel, 0.25f));
  // When the scrollbar is dragged or hovered, the thumb is drawn taller and more opaque.
  if (const auto thumb = tab_scrollbar_thumb(w)) {
    const bool hot = w.tab_scrollbar_drag || hover.thumb;
    const float d = (hot ? M.tab_thumb_hot_height : M.tab_thumb_height) * s;
    add_quad(f, thumb->start, title - d, thumb->length, d,
             srgb_to_linear(theme.dim, hot ? 0.75f : 0.5f));
  }

  // The configuration button's three dots, tinted through the mask.
  const LayoutRect config = caption_button_rect(bar, CaptionButton::Config);
  // The side and position are rounded to whole pixels, centring the mask in the button.
  const float q = std::round(kGitMetrics.config_dots_size * s);
  const bool hot = chrome.caption == CaptionButton::Config;
  f.masks.push_back(
      MaskInstance{{std::round(config.x + (config.w - q) / 2), std::round((title - q) / 2), q, q},
                   srgb_to_linear(hot ? theme.fg : theme.dim, 1)});
}

// The toolbar band, the left column under it, each button's hover wash and icon,
// and the small spinner left of the status text while git works.
void draw_toolbar(FrameContext& c, const ChromeFrame& chrome) {
  const GitWindowState& w = c.w;
  const Theme& theme = w.theme;
  GitFrame& f = c.frame;
  const float s = c.g.window.scale, title = c.g.window.title_height;
  // Both bands get the panel colour before any button wash or icon is laid over them.
  for (const LayoutRect& r : {c.g.layout.toolbar, c.g.layout.left_column})
    add_quad(f, r, srgb_to_linear(theme.panel, 1));
  for (std::size_t i = 0; i < kToolbarButtons.size(); ++i) {
    const LayoutRect slot = toolbar_slot_rect(w, i);
    const bool hot = chrome.hot_slot == i;
    if (hot)
      add_quad(f, slot.x, title + M.toolbar_wash_top * s, slot.w, M.toolbar_wash_height * s,
               srgb_to_linear(theme.sel, 0.15f));
    push_toolbar_icon(f, kToolbarButtons[i].action, slot.x + M.toolbar_icon_x * s,
                      title + M.toolbar_icon_y * s, s,
                      srgb_to_linear(hot ? theme.fg : theme.dim, 1));
  }
  // The spinner needs the status text, because its centre is the status text's left edge minus the
  // gap, taken from status_width. It spins while a labelled job runs or a refresh is in progress.
  if (chrome.status && (w.view.busy_label || w.view.refreshing)) {
    push_spinner(f.quads,
                 c.g.window.width - M.status_right_inset * s - chrome.status_width -
                     M.status_spinner_gap * s,
                 title + M.status_middle * s, M.status_spinner_radius * s, w.spinner_epoch, c.now,
                 theme.fg);
  }
}

}  // namespace

// Positions are rebuilt as plain slots starting at 0 only when their count differs from the tab
// count, which drops any custom arrangement. The scroll is then raised to at least 0 and held to
// at most the strip's overflow.
void settle_tab_strip(GitWindowState& w) {
  if (w.tab_positions.size() != w.tabs.size())
    w.tab_positions = tab_slot_positions(w.tab_width, 0, w.tabs.size());
  const TabStripMetrics m = tab_strip_metrics(w);
  w.tab_scroll = std::min(m.overflow, std::max(0.0f, w.tab_scroll));
}

ChromeFrame prepare_chrome(FrameContext& c) {
  const GitWindowState& w = c.w;
  GitWindowText& text = c.text;
  ChromeFrame chrome;
  // The toolbar labels are set again on every frame, even though their text is fixed.
  for (std::size_t i = 0; i < kToolbarButtons.size(); ++i)
    set_label_text(text.toolbar_labels[i], text.font_system, kToolbarButtons[i].label, w.ui_font);
  prepare_tab_strip(c, chrome);
  size_text_fields(w, text);
  // File Status shows the message as its diff pane's one message, inside the pane
  // rather than across its lists and dividers.
  const bool file_status = w.active_tab && w.view.view_mode == ViewMode::FileStatus;
  // Outside File Status, empty_state decides whether there is a message at all. The message is
  // escaped before it is set on its buffer.
  chrome.empty_text = file_status ? std::nullopt : empty_state(w);
  if (chrome.empty_text)
    set_label_text(text.empty_state_text, text.font_system, escape_for_display(*chrome.empty_text),
                   w.ui_font);
  prepare_toolbar_texts(c, chrome);
  // The pointer hits found here drive the hover colours in both the drawing and the text pushes,
  // so quads and labels agree within one frame.
  chrome.caption = hit_caption_button(git_caption_bar(w), c.g.pointer.x, c.g.pointer.y);
  chrome.hot_slot = toolbar_slot_at(w, c.g.pointer.x, c.g.pointer.y);
  return chrome;
}

void draw_chrome(FrameContext& c, const ChromeFrame& chrome) {
  draw_title_band(c, chrome);
  draw_toolbar(c, chrome);
}

void push_caption_texts(FrameContext& c, const ChromeFrame& chrome) {
  const Theme& theme = c.w.theme;
  const float s = c.g.window.scale, width = c.g.window.width, title = c.g.window.title_height;
  const float label_top = (title - kGitMetrics.label_height * s) / 2;
  const CaptionBar bar = git_caption_bar(c.w);
  constexpr std::array<CaptionButton, 3> kGlyphButtons = {
      CaptionButton::Minimize, CaptionButton::Maximize, CaptionButton::Close};
  for (std::size_t i = 0; i < kGlyphButtons.size(); ++i) {
    // Each glyph starts kCaptionGlyphInset into its button and is centred vertically in the band.
    // caption_glyphs index i follows kGlyphButtons, so index 2 is the close glyph, which the tab
    // close boxes reuse.
    const float left = caption_button_rect(bar, kGlyphButtons[i]).x + kCaptionGlyphInset * s;
    // Over the close button's hover fill, the close glyph switches to the background colour.
    const bool close_hot =
        kGlyphButtons[i] == CaptionButton::Close && chrome.caption == CaptionButton::Close;
    c.frame.base_areas.push_back({&c.text.caption_glyphs[i], left, label_top, 1,
                                  text_bounds(0, 0, width, title),
                                  pack_argb(close_hot ? theme.bg : theme.fg)});
  }
}

void push_tab_and_toolbar_texts(FrameContext& c, const ChromeFrame& chrome) {
  const GitWindowState& w = c.w;
  GitWindowText& text = c.text;
  auto& areas = c.frame.base_areas;
  const float s = c.g.window.scale, width = c.g.window.width, title = c.g.window.title_height;
  const std::uint32_t fg = pack_argb(w.theme.fg);
  const std::uint32_t dim = pack_argb(w.theme.dim);
  const float label_top = (title - kGitMetrics.label_height * s) / 2;
  const float tw = chrome.tabs.tab_width;
  const float strip_end = chrome.tabs.visible_width;
  const TabHover& hover = chrome.hover;
  for (std::size_t i = 0; i < w.tabs.size(); ++i) {
    const float x = chrome.tab_x[i];
    const bool active = w.active_tab == i;
    const bool hovered = hover.body == i;
    const LayoutRect close_box = tab_close_box(x, tw, title, s);
    // A title is cut at its close box or at the strip's end, whichever comes first. It is skipped
    // when none of it is in view.
    const float right = std::min(close_box.x, strip_end);
    if (std::max(0.0f, x) < right) {
      areas.push_back({&text.tab_title_buffers[i], x + M.tab_title_inset * s, label_top, 1,
                       text_bounds(std::max(0.0f, x), 0, right, title),
                       active || hovered ? fg : dim});
    }
    // The close glyph shows only on the active or hovered tab. It is clipped between the close
    // box's left edge and the tab's right edge, inside the strip, and drawn bright only when the
    // close box itself is hovered.
    if (active || hovered) {
      const float a = std::max(0.0f, close_box.x);
      const float b = std::min(x + tw, strip_end);
      if (a < b) {
        areas.push_back({&text.caption_glyphs[2], x + tw - M.tab_close_glyph_inset * s, label_top,
                         1, text_bounds(a, 0, b, title), hover.close == i ? fg : dim});
      }
    }
  }
  // The "+" glyph is centred in the plus_width space after the strip, on the assumption that it is
  // one char_advance wide.
  areas.push_back({&text.new_tab_glyph,
                   strip_end + (chrome.tabs.plus_width - kGitMetrics.char_advance * s) / 2,
                   label_top, 1, text_bounds(0, 0, width, title), hover.new_tab ? fg : dim});
  for (std::size_t i = 0; i < kToolbarButtons.size(); ++i) {
    const LayoutRect slot = toolbar_slot_rect(w, i);
    // Labels are centred by their character count times the advance. For example, a 5-character
    // label with advance 8 in a 60 px slot at s = 1 starts 10 px into the slot.
    const auto n = static_cast<float>(count_chars(kToolbarButtons[i].label));
    areas.push_back({&text.toolbar_labels[i],
                     slot.x + (slot.w - n * kGitMetrics.char_advance * s) / 2,
                     title + M.toolbar_label_top * s, 1, toolbar_label_clip(slot, title, s),
                     chrome.hot_slot == i ? fg : dim});
  }
  // The status text is right-aligned, so it ends status_right_inset from the window edge. It is
  // clipped to the toolbar band.
  if (chrome.status) {
    // Centred on the toolbar's middle line.
    areas.push_back({&text.status_text, width - M.status_right_inset * s - chrome.status_width,
                     title + M.status_middle * s - M.label_height / 2 * s, 1,
                     text_bounds(0, title, width, c.g.layout.toolbar.bottom()), fg});
  }
  for (const ToolbarBadge& b : chrome.badges) {
    if (b.count == 0) continue;
    // Badges are drawn at kBadgeScale, offset to the right of and above the button's icon centre,
    // and clipped like the labels.
    const LayoutRect slot = toolbar_slot_rect(w, b.slot);
    areas.push_back({&text.badge_texts[b.buffer], slot.x + M.toolbar_icon_x * s + M.badge_x * s,
                     title + M.toolbar_icon_y * s - M.badge_y * s, kBadgeScale,
                     toolbar_label_clip(slot, title, s), pack_argb(w.theme.git_badge)});
  }
}

void push_empty_state(FrameContext& c, const ChromeFrame& chrome) {
  if (!chrome.empty_text) return;
  const float s = c.g.window.scale;
  const LayoutRect& main = c.g.layout.main_area;
  const float m = c.text.empty_state_text.first_line_width();
  // The text is centred horizontally but never starts closer to the main area's left edge than the
  // minimum inset. A line wider than the area starts at the inset and is clipped at the area's
  // right. The text sits 40% of the way down the area.
  c.frame.base_areas.push_back(
      {&c.text.empty_state_text, main.x + std::max(M.empty_state_min_inset * s, (main.w - m) / 2),
       main.y + 0.4f * main.h, 1, text_bounds(main.x, main.y, main.x + main.w, main.y + main.h),
       pack_argb(c.w.theme.dim)});
}

void draw_loading_spinner(FrameContext& c) {
  const GitWindowState& w = c.w;
  // The spinner shows only while a refresh runs and no commits are loaded yet. It is centred in
  // the main area.
  if (!(w.view.refreshing && w.view.commits.empty())) return;
  const LayoutRect& main = c.g.layout.main_area;
  push_spinner(c.frame.quads, main.x + main.w / 2, main.y + main.h / 2,
               M.loading_spinner_radius * c.g.window.scale, w.spinner_epoch, c.now, w.theme.fg);
}

}  // namespace tolvan
