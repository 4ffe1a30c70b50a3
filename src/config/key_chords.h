#pragma once
// Key chords: the keyboard commands of both windows, bound through one ordered
// table that init.lua's `keys` table can change.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "theme/lua_sandbox.h"

namespace tolvan {

// The bindable commands; each name is its key in init.lua's `keys` table.
// `None` (9) is the answer of a lookup that finds nothing.
enum class KeyAction : std::uint8_t {
  SelectAll = 0,
  Copy = 1,
  Cut = 2,
  Paste = 3,
  OpenFolder = 4,
  CloseTab = 5,
  Save = 6,
  Undo = 7,
  Redo = 8,
  None = 9,
};

inline constexpr std::size_t kKeyActionCount = 9;

// "select_all", "copy", ... ; "none" for KeyAction::None.
std::string_view key_action_name(KeyAction action);

struct KeyChord {
  // One Unicode scalar value. ASCII letters are lowercased when the chord is
  // parsed; other characters keep their case.
  char32_t key = 0;
  bool ctrl = false;  // Ctrl, which also stands for the Super (Windows) key
  bool shift = false;
  bool alt = false;
  KeyAction action = KeyAction::None;

  friend bool operator==(const KeyChord&, const KeyChord&) = default;
};

// Ten entries: ctrl+a, c, x, v, o, w, s, z, y for the actions in order, then
// ctrl+shift+z as a second binding of redo.
inline constexpr std::array<KeyChord, 10> kDefaultKeyChords = {{
    {'a', true, false, false, KeyAction::SelectAll},
    {'c', true, false, false, KeyAction::Copy},
    {'x', true, false, false, KeyAction::Cut},
    {'v', true, false, false, KeyAction::Paste},
    {'o', true, false, false, KeyAction::OpenFolder},
    {'w', true, false, false, KeyAction::CloseTab},
    {'s', true, false, false, KeyAction::Save},
    {'z', true, false, false, KeyAction::Undo},
    {'y', true, false, false, KeyAction::Redo},
    {'z', true, true, false, KeyAction::Redo},
}};

std::vector<KeyChord> default_key_chords();

// Parses a chord such as "ctrl+shift+z": pieces split at every "+" (an empty
// piece counts, so "ctrl++" is bad), each trimmed of white space and
// ASCII-lowercased; "ctrl", "control", "cmd", "meta" and "super" set ctrl,
// "shift" sets shift, "alt" and "option" set alt, and any other piece must be
// one character, the key (the last one wins), which may not be a control
// character (C0, DEL, C1: no key press gives one). None for a bad chord or one
// without a key.
std::optional<KeyChord> parse_chord(std::string_view text, KeyAction action);

// Reads init.lua's `keys` table (at stack index `table`) into `chords`, action
// by action: a good chord first unbinds the action and that chord, then is
// appended; a bad one writes "tolvan: bad key chord '<text>' for <action>" and
// leaves the action's bindings. A value of the wrong type is the Lua error
// returned (the whole load then falls back to the defaults).
std::expected<void, std::string> read_keys(LuaSandbox& env, int table,
                                           std::vector<KeyChord>& chords);

// The action of the first chord that matches the press exactly (`key` as
// key_char gives it); KeyAction::None when no chord does.
KeyAction lookup_key_chord(std::span<const KeyChord> chords, char32_t key, bool ctrl, bool shift,
                           bool alt);

}  // namespace tolvan
