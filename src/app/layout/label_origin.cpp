/*
 * Computes where a one-line label starts so that its width in scaled advances and one label height
 * sit centred in a rectangle.
 */
#include "app/layout/label_origin.h"

#include "app/layout/git_window_metrics.h"
#include "platform/unicode.h"

namespace tolvan {

LayoutPoint centred_label(const LayoutRect& r, std::size_t chars, float scale) {
  const float s = scale;
  // A label wider than r gets a negative offset, so it starts left of r.x.
  return {r.x + (r.w - static_cast<float>(chars) * kGitMetrics.char_advance * s) / 2,
          r.y + (r.h - kGitMetrics.label_height * s) / 2};
}

LayoutPoint centred_label(const LayoutRect& r, std::string_view label, float scale) {
  return centred_label(r, count_chars(label), scale);
}

}  // namespace tolvan
