#pragma once
// tolvan's text layer: fonts, shaping, text buffers, layout and an edit cursor.
//   attrs.h        Attrs (family, weight, style, colour) and per-line AttrsList spans
//   font_system.h  FontSystem: embedded JetBrains Mono, fontconfig families and
//                  fallback, HarfBuzz shaping (or a fixed advance for tests);
//                  LayoutGlyph, what a rasteriser needs of each glyph
//   font_owners.h  owners of the fontconfig, FreeType and HarfBuzz objects (not
//                  included here: it brings in those libraries' headers)
//   buffer.h       Buffer: lines, metrics, size, wrap, tab width, scroll, layout
//                  runs, hit testing and selection highlight extents
//   edit_cursor.h  EditCursor: cursor, selection, actions and motions, change records
//   motion.h       Motion: where a caret motion takes the cursor
//   helpers.h      buffer_text, set_scroll_px, reset_line_attrs, control-character
//                  filters, read_text_from, saturating_cast
//   label_text.h   truncate_with_ellipsis: labels cut to their room, by characters
// Internal: line_split.h (text split at "\n", "\r\n" and "\r").
#include "text/attrs.h"
#include "text/buffer.h"
#include "text/edit_cursor.h"
#include "text/font_system.h"
#include "text/helpers.h"
#include "text/label_text.h"
#include "text/motion.h"
