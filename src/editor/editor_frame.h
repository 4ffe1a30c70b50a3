#pragma once
// One frame of the configuration editor as lists: quads under the base text
// (before `split`) and over it, the base text areas, the save prompt's text
// areas, and the clear colour. Built on the plain state; drawn by the GPU side.
#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gfx/instances.h"
#include "gfx/text_renderer.h"

namespace tolvan {

class GlyphCache;
class RenderPass;

struct EditorFrame {
  std::uint32_t width = 1;
  std::uint32_t height = 1;
  std::array<float, 4> clear{};  // linear RGBA
  std::vector<QuadInstance> quads;
  std::size_t split = 0;  // quads [0, split) lie under the base text
  // Title, minimise, maximise and close glyphs, gutter, document, status.
  std::vector<TextArea> base_areas;
  // The prompt's question and its three button labels; empty without a prompt.
  std::vector<TextArea> prompt_areas;
};

// The GPU side of the editor: its atlas, viewport, two text renderers (base and
// prompt layer) and quad pipeline. Needs the GL context current.
struct EditorGpu;
std::expected<std::unique_ptr<EditorGpu>, std::string> create_editor_gpu();

// Uploads the quads and prepares both text layers; an error when the text
// cannot be prepared.
std::expected<void, std::string> prepare_editor_frame(EditorGpu& gpu, GlyphCache& cache,
                                                      const EditorFrame& frame);
// Draws a prepared frame into `pass`, layer by layer: quads under the text, the
// base text, quads over it, the prompt text.
std::expected<void, std::string> render_editor_frame(EditorGpu& gpu, const EditorFrame& frame,
                                                     const RenderPass& pass);
// Ends a drawn frame: glyphs unused since the last trim may be evicted.
void trim_editor_atlas(EditorGpu& gpu);

}  // namespace tolvan
