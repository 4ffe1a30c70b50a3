/*
 * Reads a Lua theme table key by key over a copy of a base Theme, and runs an embedded theme
 * source in a sandbox of its own. Every read goes through LuaSandbox, so a Lua error (a wrong type
 * or a failing metamethod) comes back as text and abandons the whole table, while a malformed
 * colour literal only warns and keeps the base colour. theme_from_source chains eval_chunk, a
 * check that the result is a table, and theme_from_table, and turns any failure into a warning
 * plus Theme::fallback.
 */
#include "theme/theme_table.h"

#include <lua.hpp>

#include <cmath>
#include <string>
#include <vector>

#include "theme/color.h"
#include "theme/warnings.h"

namespace tolvan {
namespace {

// For example, prefix "theme." and key "bg" give "theme.bg", the field name used in conversion
// errors.
std::string field_name(std::string_view prefix, std::string_view key) {
  std::string s(prefix);
  s.append(key);
  return s;
}

// Reads one colour key into `slot`; the error of a Lua error.
std::expected<void, std::string> read_color(LuaSandbox& env, int table, const char* key,
                                            std::string_view prefix, Rgb& slot) {
  auto text = env.read_text(table, key, field_name(prefix, key));
  if (!text) return std::unexpected(std::move(text.error()));
  // Nil or a missing key leaves slot untouched, so the base colour stays.
  if (!*text) return {};
  // A colour that does not parse is not an error: the theme still loads and the key keeps its base
  // colour.
  if (auto c = parse_color(**text))
    slot = *c;
  else
    write_warning("tolvan: bad color for '" + std::string(key) + "': " + quoted_literal(**text) +
                  "\n");
  return {};
}

// Reads one size through its clamp (std::fmax / std::fmin, so NaN takes the
// bound). A width has no upper bound, so an infinite one would reach geometry:
// it keeps `slot` instead. The bounded node scale clamps infinities like any value.
std::expected<void, std::string> read_size(LuaSandbox& env, int table, const char* key,
                                           std::string_view prefix, float& slot,
                                           float (*clamp)(float), bool bounded = false) {
  auto v = env.read_number(table, key, field_name(prefix, key));
  if (!v) return std::unexpected(std::move(v.error()));
  if (!*v) return {};
  float x = **v;
  // An infinite unbounded width (1/0 for border_width, say) returns before the clamp, because
  // fmax(inf, 0) would keep inf; the node scale's clamp turns inf into 3 instead.
  if (std::isinf(x) && !bounded) return {};
  slot = clamp(x);
  return {};
}

}  // namespace

std::expected<Theme, std::string> theme_from_table(LuaSandbox& env, int table, const Theme& base,
                                                   std::string_view field_prefix) {
  // The guard pops whatever is pushed below (graph_colors and its items) on every return path. The
  // index is made absolute first, because those pushes would shift a relative index such as -1.
  LuaStackGuard guard(env);
  table = lua_absindex(env.state(), table);
  Theme t = base;

  auto name = env.read_text(table, "name", field_name(field_prefix, "name"));
  if (!name) return std::unexpected(std::move(name.error()));
  // A nil name becomes "custom", not the base theme's name.
  t.name = name->value_or("custom");

  struct ColorKey {
    const char* key;
    Rgb Theme::*slot;
  };
  static constexpr ColorKey kFirstColors[] = {
      {"bg", &Theme::bg},         {"fg", &Theme::fg},       {"sel", &Theme::sel},
      {"dim", &Theme::dim},       {"panel", &Theme::panel}, {"cur_line", &Theme::cur_line},
      {"border", &Theme::border},
  };
  static constexpr ColorKey kMoreColors[] = {
      {"head_dot", &Theme::head_dot},   {"keyword", &Theme::keyword},
      {"function", &Theme::function},   {"type", &Theme::type},
      {"string", &Theme::string},       {"comment", &Theme::comment},
      {"number", &Theme::number},       {"git_badge", &Theme::git_badge},
      {"diff_add", &Theme::diff_add},   {"diff_removed", &Theme::diff_removed},
      {"diff_hunk", &Theme::diff_hunk}, {"conflict", &Theme::conflict},
  };

  std::expected<void, std::string> read;
  // The read order decides which error is reported when several keys are bad: first colours,
  // border_width, the other colours, graph sizes, then graph_colors.
  for (const auto& c : kFirstColors)
    if (!(read = read_color(env, table, c.key, field_prefix, t.*c.slot)))
      return std::unexpected(std::move(read.error()));
  if (!(read = read_size(env, table, "border_width", field_prefix, t.border_width,
                         [](float v) { return std::fmax(v, 0.0f); })))
    return std::unexpected(std::move(read.error()));
  for (const auto& c : kMoreColors)
    if (!(read = read_color(env, table, c.key, field_prefix, t.*c.slot)))
      return std::unexpected(std::move(read.error()));
  // The || chain short-circuits, so the first failing size read stops the rest, and its error is
  // left in read.
  if (!(read = read_size(env, table, "graph_lane_width", field_prefix, t.graph_lane_width,
                         [](float v) { return std::fmax(v, 4.0f); })) ||
      !(read = read_size(env, table, "graph_line_width", field_prefix, t.graph_line_width,
                         [](float v) { return std::fmax(v, 0.5f); })) ||
      !(read = read_size(
            env, table, "graph_node_scale", field_prefix, t.graph_node_scale,
            [](float v) { return std::fmin(std::fmax(v, 0.3f), 3.0f); }, true)))
    return std::unexpected(std::move(read.error()));

  const std::string graph_field = field_name(field_prefix, "graph_colors");
  if (auto pushed = env.push_field(table, "graph_colors"); !pushed)
    return std::unexpected(std::move(pushed.error()));
  const int list = env.top();
  if (env.type_at(list) != LUA_TNIL) {
    if (env.type_at(list) != LUA_TTABLE)
      return std::unexpected("error converting Lua " + std::string(env.type_name_at(list)) +
                             " to table (" + graph_field + ": expected a table of colours)");
    std::vector<std::string> texts;
    // Items are read from 1 up to the first nil, as ipairs does, so a hole ends the list. Each
    // item's guard pops it before the next push.
    for (std::int64_t i = 1;; ++i) {
      LuaStackGuard item_guard(env);
      if (auto pushed = env.push_index(list, i); !pushed)
        return std::unexpected(std::move(pushed.error()));
      if (env.type_at(-1) == LUA_TNIL) break;
      // The field name includes the position, for example "theme.graph_colors[2]".
      auto text = env.to_text(-1, graph_field + "[" + std::to_string(i) + "]");
      if (!text) return std::unexpected(std::move(text.error()));
      texts.push_back(std::move(*text));
    }
    auto colors = parse_graph_colors(texts);
    // An empty result, whatever its cause, keeps the base palette, so graph_colors stays
    // non-empty.
    if (!colors.empty()) t.graph_colors = std::move(colors);
  }
  return t;
}

Theme theme_from_source(std::string_view name, std::string_view source) {
  auto fail = [&](const std::string& error) {
    write_warning("tolvan: bundled theme '" + std::string(name) + "' failed to parse: " + error +
                  "\n");
    return Theme::fallback();
  };
  // The chunk name is also the sandbox name, so a timeout reads "themes/<name>.lua ran longer than
  // 2 s".
  const std::string chunk = "themes/" + std::string(name) + ".lua";
  LuaSandbox env(chunk);
  if (!env.ok()) return fail(env.setup_error());
  if (auto ran = env.eval_chunk(source, chunk.c_str()); !ran) return fail(ran.error());
  // eval_chunk leaves the source's first result on top; anything other than a table is rejected
  // here.
  if (env.type_at(-1) != LUA_TTABLE)
    return fail("the source gave a " + std::string(env.type_name_at(-1)) + ", not a table");
  // Passing -1 works because theme_from_table makes the index absolute before pushing anything.
  auto theme = theme_from_table(env, -1, Theme::fallback());
  if (!theme) return fail(theme.error());
  return std::move(*theme);
}

}  // namespace tolvan
