/*
 * Binds KeyActions to chords. kActionNames gives each action its init.lua key in enum order.
 * parse_chord turns a chord's text into a KeyChord, read_keys replaces bindings in a chord list
 * from the `keys` table, and lookup_key_chord finds the action for a press. The list's order
 * matters because lookup returns the first exact match. read_keys removes other uses of a chord it
 * adds, so a chord read from init.lua is bound to its action alone.
 */
#include "config/key_chords.h"

#include <algorithm>

#include "platform/unicode.h"
#include "theme/warnings.h"

namespace tolvan {
namespace {

constexpr std::array<std::string_view, kKeyActionCount> kActionNames = {
    "select_all", "copy", "cut", "paste", "open_folder", "close_tab", "save", "undo", "redo"};

bool same_chord(const KeyChord& a, const KeyChord& b) {
  return a.key == b.key && a.ctrl == b.ctrl && a.shift == b.shift && a.alt == b.alt;
}

}  // namespace

std::string_view key_action_name(KeyAction action) {
  auto i = static_cast<std::size_t>(action);
  // Any index at or past the table's size, None (9) included, gives "none".
  return i < kActionNames.size() ? kActionNames[i] : std::string_view("none");
}

std::vector<KeyChord> default_key_chords() {
  return {kDefaultKeyChords.begin(), kDefaultKeyChords.end()};
}

std::optional<KeyChord> parse_chord(std::string_view text, KeyAction action) {
  KeyChord chord;
  chord.action = action;
  bool has_key = false;
  std::size_t start = 0;
  while (true) {
    const std::size_t plus = text.find('+', start);
    // With no further "+", substr takes the rest of the text as the last piece: "ctrl+shift+z"
    // gives "ctrl", "shift", "z".
    const std::string_view raw =
        text.substr(start, plus == std::string_view::npos ? std::string_view::npos : plus - start);
    const std::string piece = ascii_lower(trim_white_space(raw));
    // Pieces are compared after trimming and lowercasing, so " Ctrl " counts; cmd, meta and super
    // all set ctrl.
    if (piece == "ctrl" || piece == "control" || piece == "cmd" || piece == "meta" ||
        piece == "super") {
      chord.ctrl = true;
    } else if (piece == "shift") {
      chord.shift = true;
    } else if (piece == "alt" || piece == "option") {
      chord.alt = true;
    } else {
      // An empty piece, as in "ctrl++" or a trailing "+", rejects the whole chord.
      if (piece.empty()) return std::nullopt;
      std::size_t pos = 0;
      const char32_t c = next_char(piece, pos);
      if (pos != piece.size()) return std::nullopt;  // more than one character
      // No key press produces a control character as its character (key_char gives
      // none for Escape, Delete and the like), so a chord with one would take the
      // action's chords away for one that can never be pressed.
      if (is_control_char(c)) return std::nullopt;
      // A later key piece overwrites an earlier one, so "a+b" binds b.
      chord.key = c;
      has_key = true;
    }
    if (plus == std::string_view::npos) break;
    start = plus + 1;
  }
  // Modifiers alone, such as "ctrl+shift", make no chord.
  if (!has_key) return std::nullopt;
  return chord;
}

std::expected<void, std::string> read_keys(LuaSandbox& env, int table,
                                           std::vector<KeyChord>& chords) {
  for (std::size_t i = 0; i < kKeyActionCount; ++i) {
    const auto action = static_cast<KeyAction>(i);
    const std::string name(kActionNames[i]);
    auto text = env.read_text(table, name.c_str(), "keys." + name);
    if (!text) return std::unexpected(std::move(text.error()));
    // A key absent from the table leaves the action's bindings as they were.
    if (!*text) continue;
    const std::string& written = **text;
    auto chord = parse_chord(written, action);
    if (!chord) {
      write_warning("tolvan: bad key chord '" + written + "' for " + name + "\n");
      continue;
    }
    // Example: copy = "ctrl+z" removes ctrl+c for copy and ctrl+z for undo, leaving undo unbound
    // and redo on ctrl+y and ctrl+shift+z.
    std::erase_if(chords,
                  [&](const KeyChord& k) { return k.action == action || same_chord(k, *chord); });
    chords.push_back(*chord);
  }
  return {};
}

KeyAction lookup_key_chord(std::span<const KeyChord> chords, char32_t key, bool ctrl, bool shift,
                           bool alt) {
  // Every modifier must match too, so ctrl+shift+z never matches a plain ctrl+z chord.
  for (const auto& k : chords)
    if (k.key == key && k.ctrl == ctrl && k.shift == shift && k.alt == alt) return k.action;
  return KeyAction::None;
}

}  // namespace tolvan
