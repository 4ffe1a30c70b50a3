#pragma once
// Solid axis-aligned rectangles, drawn instanced from one unit square.
#include "gfx/instanced_pipeline.h"

namespace tolvan {

using QuadPipeline = InstancedPipeline<QuadInstance>;

}  // namespace tolvan
