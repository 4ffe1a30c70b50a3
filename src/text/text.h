#pragma once
// tolvan's text layer: fonts, shaping, text buffers, layout and an editor.
//   attrs.h        Attrs (family, weight, style, colour) and per-line AttrsList spans
//   font_system.h  FontSystem: embedded JetBrains Mono, fontconfig families and
//                  fallback, HarfBuzz shaping (or a fixed advance for tests);
//                  LayoutGlyph, what a rasteriser needs of each glyph
//   font_owners.h  owners of the fontconfig, FreeType and HarfBuzz objects (not
//                  included here: it brings in those libraries' headers)
//   buffer.h       Buffer: lines, metrics, size, wrap, tab width, scroll, layout
//                  runs, hit testing and selection highlight extents
//   editor.h       Editor: cursor, selection, actions and motions, change records
//   motion.h       Motion: where a caret motion takes the cursor
//   helpers.h      buffer_text, set_scroll_px, reset_line_attrs, control-character
//                  filters, read_text_from, saturating_cast
// Internal: line_split.h (text split at "\n", "\r\n" and "\r").
#include "text/attrs.h"
#include "text/buffer.h"
#include "text/editor.h"
#include "text/font_system.h"
#include "text/helpers.h"
#include "text/motion.h"
