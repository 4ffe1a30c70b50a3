#pragma once
// Small text helpers that the text models and both windows share.
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/numeric.h"  // saturating_cast
#include "platform/unicode.h"  // take_chars: the first n characters of a text
#include "text/attrs.h"
#include "text/edit_cursor.h"

namespace tolvan {

// Every line of the cursor's buffer joined by a single "\n", with no line end
// after the last; the buffer's own line ends ("\r\n", "\r") are not reproduced.
std::string buffer_text(const EditCursor& cursor);
std::string buffer_text(const Buffer& buffer);

// Sets the buffer's scroll from a pixel offset from the top: whole lines of the
// line height (at least 1) plus the remainder. Negative and NaN offsets give the
// top. Marks the buffer for redraw only when the scroll changes.
void set_scroll_px(EditCursor& cursor, float px);
void set_scroll_px(Buffer& buffer, float px);

// Gives every line a fresh attribute list of `attrs` alone (dropping all spans).
void reset_line_attrs(EditCursor& cursor, const Attrs& attrs);
void reset_line_attrs(Buffer& buffer, const Attrs& attrs);

// `text` without control characters (U+0000 to U+001F and U+007F to U+009F);
// invalid UTF-8 is kept as U+FFFD.
std::string strip_control_chars(std::string_view text);
// As strip_control_chars, keeping each line feed when `keep_newlines` is set.
std::string strip_control_chars_keep_newlines(std::string_view text, bool keep_newlines);

// The parser's read callback over a document text: the rest of `text` from byte
// `offset` on; empty at or past the end, which ends the parser's input.
std::string_view read_text_from(std::string_view text, std::size_t offset);

}  // namespace tolvan
