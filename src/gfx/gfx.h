#pragma once
// tolvan's renderer: an OpenGL 3.3 core layer and the instanced pipelines that
// draw everything that is not text, and GPU text rendering.
//   gl_context.h      the shared GL context checked for 3.3, and a window's sRGB surface
//   render_pass.h     one pass: framebuffer, viewport, clear, debug group
//   render_target.h   an offscreen sRGB framebuffer
//   gl_program.h      the embedded GLSL texts compiled into GL programs
//   gl_object.h       owners of GL objects (buffers, textures, programs, ...)
//   instances.h       the GPU records, Globals and the unit meshes
//   instanced_pipeline.h  one GPU record type drawn instanced, by instance range
//   quad_pipeline.h   solid rectangles (its instantiation for QuadInstance)
//   line_pipeline.h   anti-aliased line segments (for LineInstance)
//   mask_pipeline.h   rectangles tinted through a mask image's alpha
//   glyph_cache.h     rasterised glyphs (FreeType coverage), shared by the windows
//   text_atlas.h      a window's R8 glyph atlas that grows and is trimmed
//   text_renderer.h   text areas to glyph quads, drawn in one draw; the viewport
//   readback.h        reading pixels back (tests, screenshots)
//   gl_debug.h        object labels and debug groups (KHR_debug)
//   image.h           RGBA images: PNG decoding, Lanczos-3 resizing
//   window_icon.h     the program icon on a window's attributes
//   window_chrome.h   outlines and window borders
#include "gfx/gl_context.h"
#include "gfx/gl_debug.h"
#include "gfx/gl_object.h"
#include "gfx/glyph_cache.h"
#include "gfx/image.h"
#include "gfx/instanced_pipeline.h"
#include "gfx/instances.h"
#include "gfx/line_pipeline.h"
#include "gfx/mask_pipeline.h"
#include "gfx/quad_pipeline.h"
#include "gfx/readback.h"
#include "gfx/render_pass.h"
#include "gfx/render_target.h"
#include "gfx/text_atlas.h"
#include "gfx/text_renderer.h"
#include "gfx/window_chrome.h"
#include "gfx/window_icon.h"
