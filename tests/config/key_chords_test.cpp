/*
 * Checks the key chord grammar, how init.lua's `keys` table rebinds the default chords, and how a
 * key press is matched against a chord table. parse_chord turns text such as "Ctrl+Shift+Z" into
 * one key plus ctrl, shift and alt flags, or nothing when the text is not a chord. Reading `keys`
 * replaces an action's default chords with the parsed one and only warns on a bad chord, though a
 * wrong Lua type is a config error. lookup_key_chord returns the action of the first entry whose
 * key and all three modifiers match exactly, or None.
 */
#include "config/key_chords.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/load_config.h"
#include "config_fixture.h"
#include "theme/warnings.h"

namespace tolvan {
namespace {

using testing::ConfigFolder;

// The argument order follows KeyChord's fields: key, then ctrl, shift and alt, then the action.
constexpr KeyChord chord(char32_t key, bool ctrl, bool shift, bool alt, KeyAction action) {
  return KeyChord{key, ctrl, shift, alt, action};
}

TEST(ParseChord, Grammar) {
  constexpr auto kAction = KeyAction::Save;
  struct Case {
    std::string text;
    std::optional<KeyChord> want;
  };
  // Parts are split on '+' and trimmed of Unicode spaces, and modifiers may repeat in any order.
  // Modifiers have aliases: control, cmd, meta and super for ctrl, option for alt. The key must be
  // exactly one character; ASCII letters are lowercased and other letters kept. Names like space
  // or F5, an empty key, and '-' as a separator are all rejected.
  const Case cases[] = {
      {"ctrl+s", chord('s', true, false, false, kAction)},
      {"Ctrl+Shift+Z", chord('z', true, true, false, kAction)},
      {"ctrl + s", chord('s', true, false, false, kAction)},
      {"\tctrl+\xe3\x80\x80s ",
       chord('s', true, false, false, kAction)},  // ideographic space trimmed
      {"shift+ctrl+s", chord('s', true, true, false, kAction)},
      {"ctrl+shift+ctrl+s", chord('s', true, true, false, kAction)},
      {"control+x", chord('x', true, false, false, kAction)},
      {"CMD+x", chord('x', true, false, false, kAction)},
      {"meta+x", chord('x', true, false, false, kAction)},
      {"super+x", chord('x', true, false, false, kAction)},
      {"alt+q", chord('q', false, false, true, kAction)},
      {"Option+q", chord('q', false, false, true, kAction)},
      {"alt+shift+ctrl+q", chord('q', true, true, true, kAction)},
      {"s", chord('s', false, false, false, kAction)},
      {"5", chord('5', false, false, false, kAction)},
      {"ctrl+s+x", chord('x', true, false, false, kAction)},  // the last character wins
      {"ctrl+/", chord('/', true, false, false, kAction)},
      {"ctrl+\xc3\xa9", chord(0xe9, true, false, false, kAction)},
      {"ctrl+\xc3\x89", chord(0xc9, true, false, false, kAction)},  // non-ASCII capital kept
      {"", std::nullopt},
      {"ctrl+", std::nullopt},
      {"ctrl++", std::nullopt},
      {"+", std::nullopt},
      {"shift", std::nullopt},
      {"ctrl+shift", std::nullopt},
      {"ctrl+space", std::nullopt},
      {"ctrl+F5", std::nullopt},
      {"ctrl+ ", std::nullopt},
      {"ctrl+sx", std::nullopt},
      {"ctrl-s", std::nullopt},
      // No key press gives a control character: C0, DEL and C1 are bad keys,
      // while their neighbours are keys like any other.
      {std::string("ctrl+\0", 6), std::nullopt},
      {"ctrl+\x01", std::nullopt},
      {"ctrl+\x1b", std::nullopt},
      {"\x1f", std::nullopt},
      {"ctrl+\x7f", std::nullopt},
      {"ctrl+\xc2\x80", std::nullopt},
      {"alt+\xc2\x9f", std::nullopt},
      {"ctrl+\x1b+s", std::nullopt},
      {"ctrl+ ~", chord('~', true, false, false, kAction)},
      {"ctrl+\xc2\xa1", chord(0xa1, true, false, false, kAction)},
  };
  // A control character (C0, DEL or C1) in any part rejects the whole chord, even when a later
  // part such as the s of "ctrl+\x1b+s" would otherwise win. The NUL case builds a std::string of
  // length 6, because a plain literal would end at the NUL.
  for (const auto& c : cases) {
    SCOPED_TRACE("chord=" + c.text);
    EXPECT_EQ(parse_chord(c.text, kAction), c.want);
  }
}

// The `keys` table of init.lua over the default table.
TEST(ReadKeys, ReplacesBindings) {
  using enum KeyAction;
  using namespace std::string_literals;
  const auto defaults = default_key_chords();
  // without copies the default table minus the given positions, and plus appends chords at its
  // end. Each expected table is therefore the defaults with the rebound entries removed and the
  // new chords last, and the comparison checks that order too.
  auto without = [&](std::initializer_list<std::size_t> drop) {
    std::vector<KeyChord> v;
    for (std::size_t i = 0; i < defaults.size(); ++i)
      if (std::find(drop.begin(), drop.end(), i) == drop.end()) v.push_back(defaults[i]);
    return v;
  };
  auto plus = [](std::vector<KeyChord> v, std::initializer_list<KeyChord> more) {
    v.insert(v.end(), more);
    return v;
  };
  struct Case {
    const char* keys;
    std::vector<KeyChord> want;
    // This is a std::string so that the expected warning holding a NUL byte, built from a literal
    // with the s suffix, keeps its full length.
    std::string warnings;
  };
  // Keys are looked up by lowercase action name, so 'nonsense' and 'Save' change nothing, and a
  // metatable's __index can supply a binding. A number is read as text, so 5 binds the bare key 5.
  // A bad chord warns and leaves that action's defaults, and the warnings do not follow the order
  // the keys are written in.
  const Case cases[] = {
      {"{}", defaults, ""},
      {"{ nonsense = 'ctrl+q', Save = 'ctrl+q' }", defaults, ""},
      {"{ save = 'ctrl+shift+s' }", plus(without({6}), {chord('s', true, true, false, Save)}), ""},
      {"{ redo = 'ctrl+y' }", plus(without({8, 9}), {chord('y', true, false, false, Redo)}), ""},
      {"{ copy = 'ctrl+a' }", plus(without({0, 1}), {chord('a', true, false, false, Copy)}), ""},
      {"{ save = 'ctrl+w' }", plus(without({5, 6}), {chord('w', true, false, false, Save)}), ""},
      {"{ cut = 'ctrl+q', copy = 'ctrl+q' }",  // the later action keeps a shared chord
       plus(without({1, 2}), {chord('q', true, false, false, Cut)}), ""},
      {"{ undo = 5 }", plus(without({7}), {chord('5', false, false, false, Undo)}), ""},
      {"{ save = 'ctrl+', paste = 'Ctrl + Space', undo = 'alt+u' }",
       plus(without({7}), {chord('u', false, false, true, Undo)}),
       "tolvan: bad key chord 'Ctrl + Space' for paste\n"
       "tolvan: bad key chord 'ctrl+' for save\n"},
      // A control character is a bad key: the action keeps its chords.
      {"{ undo = 'ctrl+\\0', redo = '\\27', copy = 'ctrl+\\127' }", defaults,
       "tolvan: bad key chord 'ctrl+\x7f' for copy\n"
       "tolvan: bad key chord 'ctrl+\0' for undo\n"s
       "tolvan: bad key chord '\x1b' for redo\n"},
      {"setmetatable({}, { __index = function(_, k) if k == 'open_folder' then "
       "return 'ctrl+shift+o' end end })",
       plus(without({4}), {chord('o', true, true, false, OpenFolder)}), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    ConfigFolder folder;
    CapturedWarnings warnings;
    auto got = folder.load(std::string("return { keys = ") + c.keys + " }");
    // Bad chords never make a config error; the file still loads.
    ASSERT_FALSE(got.error) << *got.error;
    EXPECT_EQ(got.config.keys, c.want);
    EXPECT_EQ(warnings.text(), c.warnings);
  }
}

TEST(ReadKeys, WrongTypeIsAConfigError) {
  for (const char* value : {"true", "{}", "print"}) {
    SCOPED_TRACE(value);
    ConfigFolder folder;
    CapturedWarnings warnings;
    // A boolean, table or function for an action is a conversion error that discards the whole
    // file, so even ui_font = 'x' is lost.
    auto got =
        folder.load(std::string("return { ui_font = 'x', keys = { paste = ") + value + " } }");
    ASSERT_TRUE(got.error);
    EXPECT_TRUE(testing::starts_with(*got.error, "error converting Lua "));
    EXPECT_NE(got.error->find("(keys.paste: expected a string or a number)"), std::string::npos);
    EXPECT_EQ(got.config, Config::defaults());
  }
}

TEST(LookupKeyChord, FirstMatchFirst) {
  using enum KeyAction;
  const std::vector<KeyChord> table = {
      chord('a', true, false, false, Copy),
      chord('a', true, false, false, Paste),  // shadowed by the entry above
      chord('z', true, true, false, Redo),
      chord('s', false, false, false, Save),
      chord(0xc9, true, false, false, Cut),  // a chord with a capital É
  };
  struct Case {
    char32_t key;
    bool ctrl, shift, alt;
    KeyAction want;
  };
  const Case cases[] = {
      {'a', true, false, false, Copy},  {'z', true, true, false, Redo},
      {'z', true, false, false, None},  // modifiers must match exactly
      {'a', true, true, false, None},   {'a', true, false, true, None},
      {'s', false, false, false, Save}, {'s', true, false, false, None},
      {'A', true, false, false, None},   // presses arrive lowercased
      {0xe9, true, false, false, None},  // é does not reach the É chord
      {'q', true, false, false, None},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<std::uint32_t>(c.key));
    EXPECT_EQ(lookup_key_chord(table, c.key, c.ctrl, c.shift, c.alt), c.want);
  }
}

TEST(LookupKeyChord, DefaultTable) {
  using enum KeyAction;
  // The default table binds ctrl plus each listed letter to its action and also ctrl+shift+z to
  // Redo, so Redo has two default chords.
  const auto table = default_key_chords();
  const std::pair<char, KeyAction> singles[] = {
      {'a', SelectAll}, {'c', Copy}, {'x', Cut},  {'v', Paste}, {'o', OpenFolder},
      {'w', CloseTab},  {'s', Save}, {'z', Undo}, {'y', Redo}};
  for (auto [key, action] : singles)
    EXPECT_EQ(lookup_key_chord(table, key, true, false, false), action);
  EXPECT_EQ(lookup_key_chord(table, 'z', true, true, false), Redo);
  EXPECT_EQ(lookup_key_chord(table, 'a', false, false, false), None);
  EXPECT_EQ(key_action_name(OpenFolder), "open_folder");
  // This pins None's numeric value at 9.
  EXPECT_EQ(static_cast<int>(None), 9);
}

}  // namespace
}  // namespace tolvan
