/*
 * Computes a scrollbar thumb's place from the scroll offset, and, inversely, the scroll offset
 * from a dragged thumb's start. Both use travel = track − thumb and range = content − track.
 */
#include "ui/scrollbar_thumb.h"

#include <cmath>

namespace tolvan {

std::optional<ScrollbarThumb> scrollbar_thumb(float track_start, float track, float content,
                                              float scroll, float scale) {
  // There is no thumb unless content exceeds the track by more than a pixel; the negation also
  // rejects NaN.
  if (!(content > track + 1)) return std::nullopt;
  // With track 200 and content 800, the length is 50 when kMinThumbLength·scale is below that; a
  // scroll of 300 out of 600 then puts the start at track_start + 75.
  const float length =
      std::fmin(track, std::fmax(kMinThumbLength * scale, track * track / content));
  // fmin/fmax rather than std::clamp: a NaN scroll lands at the start.
  const float f = std::fmin(1.0f, std::fmax(0.0f, scroll / std::fmax(1.0f, content - track)));
  return ScrollbarThumb{track_start + (track - length) * f, length};
}

float scroll_at_thumb(float track_start, float track, float content, float thumb_length,
                      float thumb_start) {
  const float travel = std::fmax(1.0f, track - thumb_length);
  // Clamping the start into the track pins the scroll at 0 or at the full range when the thumb is
  // dragged past either end.
  const float at = std::fmin(track_start + travel, std::fmax(track_start, thumb_start));
  return (at - track_start) / travel * std::fmax(1.0f, content - track);
}

}  // namespace tolvan
