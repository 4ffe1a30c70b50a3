#pragma once
// The Git window's GPU side: the program's one GL context (lent to the
// configuration editor), the window's surface, the quad, line and mask pipelines,
// the glyph cache shared by both windows, the window's glyph atlas and viewport,
// and the two text renderers (base layer and overlay layer).
#include <expected>
#include <memory>
#include <string>

#include "gfx/gl_context.h"
#include "gfx/glyph_cache.h"
#include "gfx/line_pipeline.h"
#include "gfx/mask_pipeline.h"
#include "gfx/quad_pipeline.h"
#include "gfx/text_atlas.h"
#include "gfx/text_renderer.h"

namespace tolvan {

class Window;

// Members are destroyed in reverse order, so every GL object goes while the
// context still exists; the context must be current on the window then. The
// configuration editor's GPU objects live on the same context: close the editor
// before this record goes.
struct GitWindowGpu {
  GlContext gl;
  WindowSurface surface;
  QuadPipeline quad_pipeline;
  LinePipeline line_pipeline;
  // Holds the configuration button's three-dot mask; without it (an image that
  // does not decode) the button draws no icon.
  MaskPipeline mask_pipeline;
  GlyphCache glyph_cache;
  TextViewport viewport;
  TextAtlas text_atlas;
  TextRenderer text_renderer;          // base layer
  TextRenderer overlay_text_renderer;  // update banner, dialog, context menu
};

// Creates the GL context on `window` (a shell window made after
// set_gl_window_attributes), makes it current and builds everything else
// on it. An error text when the context, a pipeline, the atlas or a text
// renderer cannot be made; the caller ends the program with that diagnostic.
// `force_offscreen` draws through an offscreen sRGB target even when the window's
// framebuffer is sRGB (tests).
std::expected<std::unique_ptr<GitWindowGpu>, std::string> create_git_window_gpu(
    Window& window, bool force_offscreen = false);

}  // namespace tolvan
