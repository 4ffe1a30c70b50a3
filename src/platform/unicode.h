#pragma once
// Unicode text helpers. Texts are UTF-8 in std::string; "characters" are Unicode
// scalar values (what the user sees as one letter may be several of them).
#include <cstddef>
#include <string>
#include <string_view>

namespace tolvan {

// The replacement character U+FFFD.
inline constexpr char32_t kReplacementChar = 0xFFFD;

// Decodes the scalar value at byte `pos` of `text` and moves `pos` past it. An
// invalid sequence gives U+FFFD and moves past its maximal invalid subpart (the
// longest prefix that could start a valid sequence, or one byte), so each broken
// sequence becomes exactly one replacement. `pos` must be < text.size().
char32_t next_char(std::string_view text, std::size_t& pos);

// Appends the UTF-8 form of `c` (a scalar value; anything else appends U+FFFD).
void append_utf8(std::string& out, char32_t c);

// Whether `bytes` is well-formed UTF-8.
bool is_valid_utf8(std::string_view bytes);

// How many bytes at the end of `bytes` begin a UTF-8 sequence that is not
// complete (0 to 3): what to drop after cutting text at a byte count.
std::size_t incomplete_utf8_tail(std::string_view bytes);

// `bytes` decoded as UTF-8 with one U+FFFD per maximal invalid subpart.
std::string utf8_lossy(std::string_view bytes);

// Whether byte `i` of `text` starts a character as next_char reads the text,
// which is how it is drawn; 0 and the end (and past it) count. A continuation
// byte belongs to the sequence before it only when that sequence takes it in; a
// stray one is a character of its own (one U+FFFD on screen). Cursors, edits
// and highlight ranges all stop at these boundaries, so they land on the same
// characters.
bool is_char_boundary(std::string_view text, std::size_t i);

// The boundary after byte `i` (text.size() at or past the end), and the one
// before it (0 at the start).
std::size_t next_char_boundary(std::string_view text, std::size_t i);
std::size_t prev_char_boundary(std::string_view text, std::size_t i);

// Text from outside (file, ref, remote, stash and folder names, git's messages and
// output, commit subjects and authors) is drawn through escape_for_display, the one
// escaping policy of everything shown: each drawn character stands for itself, a
// name stays one row, and no character can hide, reorder the text around it or
// make one name look like another.
//
// The control characters: C0 (U+0000 to U+001F), DEL and C1 (U+007F to U+009F).
bool is_control_char(char32_t c);

// Whether `c` is drawn as an escape: the control characters, every format
// character (the bidi embeddings, overrides, isolates and marks, the zero-width
// characters, the byte-order mark, the soft hyphen, the interlinear annotation
// controls ...) and the other invisible characters (Default_Ignorable_Code_Point:
// the Hangul fillers, the tag characters ...), less the variation selectors.
bool is_escaped_for_display(char32_t c);

// Whether a quoted literal (a warning's value) also writes `c` as an escape, since
// it would not show as itself on a warning line: spaces other than U+0020,
// separators, surrogate, private-use and unassigned codes, and combining marks,
// which would stack onto the character before them (DisplayEscapes::also_escape).
bool is_escaped_in_literal(char32_t c);

// Whether `c` belongs to the character before it when text is shaped (combining
// marks, variation selectors, the zero-width joiner and non-joiner, the emoji
// modifiers): drawn with another face, it would tear the cluster.
bool joins_previous_char(char32_t c);

// Appends the visible escape of `c`: "\0", "\t", "\n", "\r"; "\xNN" below
// U+0100 ("\x1b", "\x85"); "\uNNNN" in the Basic Multilingual Plane ("\u202e");
// "\UNNNNNNNN" above it; hex digits in lower case.
void append_escape(std::string& out, char32_t c);

// How escape_for_display treats what is not in its one policy.
struct DisplayEscapes {
  // A tab stays a tab (the diff pane: file text is laid out with its tab stops).
  bool keep_tabs = false;
  // '"' and '\' are written with a backslash before them, so the result read
  // between double quotes gives the text back (a warning's quoted value).
  bool quote = false;
  // Further characters written as escapes (a warning also shows combining marks
  // and unassigned codes), or none.
  bool (*also_escape)(char32_t) = nullptr;
};

// `text` as drawn: each invalid UTF-8 sequence becomes one U+FFFD and each
// character is_escaped_for_display picks becomes its escape (append_escape);
// every other character is kept, right-to-left letters included (their own
// direction is the text layer's business, not a hidden control's). With the default
// options nothing in the result is escaped again by a second call, so names
// escaped on their own can sit inside a message that is escaped as a whole. A backslash is kept as
// it is (unless `quote`): a literal "\u202e" in a name reads as the six characters it is.
std::string escape_for_display(std::string_view text, const DisplayEscapes& how = {});

// The White_Space property (spaces, tabs, line ends, NEL, NBSP, the Unicode
// spaces and separators).
bool is_white_space(char32_t c);

// `text` without White_Space characters at its start, end, or both ends.
std::string_view trim_white_space(std::string_view text);
std::string_view trim_white_space_start(std::string_view text);
std::string_view trim_white_space_end(std::string_view text);

// Number of scalar values in `text` (an invalid subpart counts as one, as it
// would after utf8_lossy).
std::size_t count_chars(std::string_view text);

// Byte offset of the scalar value with index `n`; text.size() when `text` has n
// or fewer characters.
std::size_t char_offset(std::string_view text, std::size_t n);

// The first `n` characters of `text` (all of it when shorter), and the rest.
std::string_view take_chars(std::string_view text, std::size_t n);
std::string_view skip_chars(std::string_view text, std::size_t n);

// The full Unicode lower-case form of `text`: multi-character mappings included
// (U+0130 becomes "i" + U+0307) and a capital sigma at the end of a word becomes
// the final sigma U+03C2. Invalid UTF-8 is lowered as its utf8_lossy form.
std::string to_lower(std::string_view text);

// The lower-case form of one character, appended to `out`; without the
// context-dependent final-sigma rule, for single-key lookups.
void append_lower(std::string& out, char32_t c);

// `text` with only A-Z lowered, every other byte kept: for names that are
// compared without case by ASCII rules (font families, key names, driver
// names), whatever the user's locale.
std::string ascii_lower(std::string_view text);

}  // namespace tolvan
