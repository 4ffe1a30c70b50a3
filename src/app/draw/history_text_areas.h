#pragma once
// The texts of a commit table (the History view, or the Merge dialog's picker):
// the five headers, the four column buffers and a glyph on every graph node, each
// clipped to its column and to the header band or the rows' band.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "app/draw/graph_draw.h"
#include "app/layout/history_table_layout.h"
#include "gfx/text_renderer.h"
#include "text/buffer.h"
#include "theme/theme.h"

namespace tolvan {

// Appends nine text areas (headers in `secondary_colour`; Description in
// `default_colour`, its spans keeping their own colours; Date, Author and Commit
// in `secondary_colour`), then one "●" per node in the node's colour and a "•" in
// the theme's head_dot over each HEAD node, both scaled by graph_node_scale and
// centred on the node. The column buffers hold rows from `first_row` on.
void history_text_areas(const HistoryTableLayout& table, const std::array<ColumnRange, 5>& columns,
                        std::size_t first_row, const std::array<Buffer, 5>& headers,
                        const std::array<Buffer, 4>& column_texts,
                        const std::array<Buffer, 2>& node_glyphs, const Theme& theme, float s,
                        std::uint32_t default_colour, std::uint32_t secondary_colour,
                        const std::vector<GraphNode>& nodes, std::vector<TextArea>& areas);

}  // namespace tolvan
