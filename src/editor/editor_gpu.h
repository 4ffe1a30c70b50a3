#pragma once
// The editor's GPU objects: what its frames are drawn with.
#include <optional>

#include "gfx/gl_context.h"
#include "gfx/quad_pipeline.h"
#include "gfx/text_atlas.h"
#include "gfx/text_renderer.h"

namespace tolvan {

struct EditorGpu {
  TextAtlas text_atlas;
  TextViewport viewport;
  TextRenderer text_renderer;         // title, caption glyphs, gutter, document, status
  TextRenderer prompt_text_renderer;  // the save prompt's texts, over everything
  QuadPipeline quad_pipeline;
  // The window's surface; none when frames go to a target the caller binds.
  std::optional<WindowSurface> surface;
};

}  // namespace tolvan
