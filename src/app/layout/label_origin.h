#pragma once
// Where a one-line label starts when it is centred in a rectangle by its
// character count: buttons (the dialog's, the Commit button, the lists' header
// buttons) measure their own labels this way, so a label of any length sits in
// the middle of its button.
#include <cstddef>
#include <string_view>

#include "ui/layout_rect.h"

namespace tolvan {

// Across by `chars` advances, down by one label line (kGitMetrics.label_height).
LayoutPoint centred_label(const LayoutRect& r, std::size_t chars, float scale);
// The same for `label`, counted in characters (UTF-8).
LayoutPoint centred_label(const LayoutRect& r, std::string_view label, float scale);

}  // namespace tolvan
