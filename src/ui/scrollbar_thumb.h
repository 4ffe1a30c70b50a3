#pragma once
// A scrollbar's thumb: the one rule every scrollbar of both windows follows (the
// Git window's lists and diff, its tab strip, the configuration editor's text),
// for where the thumb lies, how wide it is drawn and grabbed, and the scroll a
// dragged thumb gives.
#include <optional>

namespace tolvan {

inline constexpr float kMinThumbLength = 24;  // logical px
// Drawn at rest, and while it would be grabbed or is dragged; the wider one is
// also the band at the track's edge a press grabs it in.
inline constexpr float kThumbWidth = 4;     // logical px
inline constexpr float kThumbHotWidth = 9;  // logical px

// A thumb along its track: where it starts (the track's own axis, physical px)
// and how long it is.
struct ScrollbarThumb {
  float start = 0;
  float length = 0;

  friend bool operator==(const ScrollbarThumb&, const ScrollbarThumb&) = default;
};

// A track starting at `track_start`, `track` long (at least 1), over `content` px
// scrolled by `scroll`: no thumb while the content fits with a pixel to spare;
// otherwise a thumb in proportion, never shorter than 24 s nor longer than the
// track, placed as far along as the scroll is through what can be scrolled. A
// scroll that is no number puts it at the start.
std::optional<ScrollbarThumb> scrollbar_thumb(float track_start, float track, float content,
                                              float scroll, float scale);

// While a thumb `thumb_length` long is dragged so that it would start at
// `thumb_start`: the scroll offset that puts it there, the thumb kept inside its
// track (a position that is no number gives the start).
float scroll_at_thumb(float track_start, float track, float content, float thumb_length,
                      float thumb_start);

}  // namespace tolvan
