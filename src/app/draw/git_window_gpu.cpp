#include "app/draw/git_window_gpu.h"

#include <SDL.h>

#include "embedded/config_icon_png.h"
#include "gfx/image.h"
#include "platform/shell/window.h"

namespace tolvan {

std::unique_ptr<GitWindowGpu> create_git_window_gpu(Window& window, std::string& error,
                                                    bool force_offscreen) {
  auto* sdl_window = static_cast<SDL_Window*>(window.native_handle());
  if (sdl_window == nullptr) {
    error = "the Git window has no system window to draw on";
    return nullptr;
  }
  auto gl = GlContext::create(sdl_window, error);
  if (!gl) return nullptr;
  WindowSurface surface(sdl_window, force_offscreen);
  auto quads = QuadPipeline::create(error);
  if (!quads) return nullptr;
  auto lines = LinePipeline::create(error);
  if (!lines) return nullptr;
  auto masks = MaskPipeline::create(error);
  if (!masks) return nullptr;
  // A mask that does not decode leaves the button without its icon; nothing is
  // reported, the window works without it.
  if (auto icon = decode_png(embedded::config_icon_png())) {
    masks->set_texture(icon->pixels, icon->width, icon->height);
  }
  auto atlas = TextAtlas::create(error);
  if (!atlas) return nullptr;
  auto base = TextRenderer::create(error);
  if (!base) return nullptr;
  auto overlay = TextRenderer::create(error);
  if (!overlay) return nullptr;
  return std::unique_ptr<GitWindowGpu>(new GitWindowGpu{
      std::move(*gl), std::move(surface), std::move(*quads), std::move(*lines), std::move(*masks),
      GlyphCache{}, TextViewport{}, std::move(*atlas), std::move(*base), std::move(*overlay)});
}

}  // namespace tolvan
