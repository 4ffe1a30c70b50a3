#include "app/layout/tab_strip.h"

#include <algorithm>
#include <cmath>

#include "app/layout/git_window_metrics.h"
#include "app/layout/main_layout.h"
#include "platform/unicode.h"
#include "text/label_text.h"

namespace tolvan {
namespace {

float rounded_tab_width(const GitWindowState& w) { return std::round(w.tab_width * w.scale); }

// The strip's width: the title bar up to the caption buttons, less the free grab
// area and the "+" button, subtracted in that order.
float strip_width(const GitWindowState& w) {
  const float s = w.scale;
  return std::max((caption_buttons_left(git_caption_bar(w)) - kGitMetrics.tab_grab_area * s) -
                      kGitMetrics.new_tab_button * s,
                  0.0f);
}

}  // namespace

TabStripMetrics tab_strip_metrics(const GitWindowState& w) {
  TabStripMetrics m;
  const float strip = strip_width(w);
  m.tab_width = rounded_tab_width(w);
  m.content_width = static_cast<float>(w.tabs.size()) * m.tab_width;
  m.visible_width = std::min(m.content_width, strip);
  m.plus_x = m.visible_width;
  m.plus_width = kGitMetrics.new_tab_button * w.scale;
  m.overflow = std::max(m.content_width - strip, 0.0f);
  return m;
}

// The strip is its own scrollbar's track: the tabs scroll under it. A window too
// narrow to show any of the strip has no track to scroll along.
std::optional<ScrollbarThumb> tab_scrollbar_thumb(const GitWindowState& w) {
  const TabStripMetrics m = tab_strip_metrics(w);
  if (m.visible_width < 1) return std::nullopt;
  return scrollbar_thumb(0, m.visible_width, m.content_width, w.tab_scroll, w.scale);
}

float tab_scroll_at_thumb(const GitWindowState& w, float thumb_start) {
  const TabStripMetrics m = tab_strip_metrics(w);
  const std::optional<ScrollbarThumb> thumb = tab_scrollbar_thumb(w);
  if (!thumb) return w.tab_scroll;
  return scroll_at_thumb(0, m.visible_width, m.content_width, thumb->length, thumb_start);
}

LayoutRect tab_close_box(float tab_x, float tab_width, float title_height, float scale) {
  const float w = kGitMetrics.tab_close_box * scale;
  const float h = kGitMetrics.tab_close_hover_height * scale;
  return {tab_x + tab_width - w, (title_height - h) / 2, w, h};
}

std::pair<TabStripHit, std::size_t> hit_tab_strip(const GitWindowState& w, double x, double y) {
  const float s = w.scale;
  const TabStripMetrics m = tab_strip_metrics(w);
  if (const std::optional<ScrollbarThumb> thumb = tab_scrollbar_thumb(w)) {
    const double bar_top = layout_metrics(w).title_height - kGitMetrics.tab_thumb_grab_height * s;
    if (x >= thumb->start && x <= thumb->start + thumb->length && y >= bar_top)
      return {TabStripHit::Thumb, 0};
  }
  const float tw = m.tab_width;
  const float e = m.visible_width;
  if (tw > 0 && x >= 0 && x < e) {
    const double p = w.tab_scroll + x;
    const double slot = std::floor(p / tw);
    const std::size_t i = slot > 0 ? static_cast<std::size_t>(slot) : 0;
    if (i < w.tabs.size()) {
      const bool close = p - static_cast<double>(i) * tw >= tw - kGitMetrics.tab_close_box * s;
      return {close ? TabStripHit::CloseBox : TabStripHit::Tab, i};
    }
  }
  if (x >= e && x < e + m.plus_width) return {TabStripHit::NewTab, 0};
  return {TabStripHit::Empty, 0};
}

std::string fit_tab_title(std::string_view folder, float width, float scale) {
  const float fit =
      std::max((width - kGitMetrics.tab_title_room * scale - kGitMetrics.tab_close_box * scale) /
                   (kGitMetrics.char_advance * scale),
               3.0f);
  // A scale of 0 gives NaN or an infinite count; keep the count a sane whole number.
  const std::size_t chars = !(fit >= 3.0f) ? 3
                            : fit >= 1e9f  ? 1'000'000'000
                                           : static_cast<std::size_t>(fit);
  // Escapes before the cut, so the label counts the characters it draws and a
  // line feed in the name cannot end the label early.
  return truncate_with_ellipsis(escape_for_display(folder_name(folder)), chars);
}

std::vector<std::string> collect_tab_titles(std::span<const RepoTab> tabs,
                                            std::span<const float> widths, float scale) {
  std::vector<std::string> titles;
  titles.reserve(tabs.size());
  for (std::size_t i = 0; i < tabs.size(); ++i) {
    titles.push_back(fit_tab_title(tabs[i].folder, i < widths.size() ? widths[i] : 0, scale));
  }
  return titles;
}

std::vector<float> tab_slot_positions(float step, std::size_t first, std::size_t last) {
  std::vector<float> positions;
  for (std::size_t i = first; i < last; ++i) positions.push_back(static_cast<float>(i) * step);
  return positions;
}

}  // namespace tolvan
