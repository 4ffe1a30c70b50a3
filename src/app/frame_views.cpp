#include "app/frame_views.h"

namespace tolvan {

// Each view's drawing fills in its own function; none draws anything yet.
void prepare_view_texts(FrameContext&) {}
void draw_view_content(FrameContext&) {}
void draw_left_column(FrameContext&) {}
void push_left_column_texts(FrameContext&) {}
void push_view_texts(FrameContext&) {}
void draw_view_overlay(FrameContext&) {}
void draw_floating_layers(FrameContext&) {}

}  // namespace tolvan
