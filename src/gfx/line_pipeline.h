#pragma once
// Anti-aliased line segments of any direction and width (the history graph),
// drawn instanced from one unit strip with a one-pixel feather.
#include "gfx/instanced_pipeline.h"

namespace tolvan {

using LinePipeline = InstancedPipeline<LineInstance>;

}  // namespace tolvan
