/*
 * Wraps a tree-sitter parser for the Lua grammar and the tree it last produced. parse feeds the
 * text through a read callback and reuses the old tree after an edit. highlight runs the shared
 * compiled query over a byte range, drops matches whose text predicates fail, and flattens the
 * nested captures into disjoint coloured spans. A Syntax only points at its HighlightConfig, so
 * the configuration has to outlive it.
 */
#include "syntax/lua_syntax.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "syntax/highlight_names.h"
#include "text/helpers.h"

extern "C" const TSLanguage* tree_sitter_lua(void);

namespace tolvan {
namespace {

// tree-sitter offsets are 32-bit; larger values are clamped rather than wrapped.
std::uint32_t clamp32(std::uint64_t v) {
  return static_cast<std::uint32_t>(
      std::min<std::uint64_t>(v, std::numeric_limits<std::uint32_t>::max()));
}

TSPoint to_ts(const TextPoint& p) { return {p.row, p.column}; }

// The parser's read callback over the text being parsed.
const char* read_text(void* payload, std::uint32_t byte_index, TSPoint, std::uint32_t* bytes_read) {
  // The payload is the string_view parameter of parse; tree-sitter asks for text from byte_index
  // on, and a zero-length chunk ends the input.
  const std::string_view rest =
      read_text_from(*static_cast<const std::string_view*>(payload), byte_index);
  *bytes_read = clamp32(rest.size());
  // Even an empty chunk is handed back as a non-null pointer.
  return rest.empty() ? "" : rest.data();
}

struct CursorDeleter {
  void operator()(TSQueryCursor* c) const { ts_query_cursor_delete(c); }
};

struct Capture {
  TSNode node;
  std::optional<std::size_t> name;
};

}  // namespace

std::expected<Syntax, std::string> Syntax::create() {
  const HighlightConfig* config = highlight_config();
  if (!config) return std::unexpected("the highlights query does not compile");
  return create(*config);
}

std::expected<Syntax, std::string> Syntax::create(const HighlightConfig& config) {
  Syntax syntax(config);
  syntax.parser_.reset(ts_parser_new());
  if (!syntax.parser_) return std::unexpected("no tree-sitter parser");
  if (!ts_parser_set_language(syntax.parser_.get(), tree_sitter_lua())) {
    return std::unexpected("the parser refuses the Lua grammar");
  }
  return syntax;
}

void Syntax::parse(std::string_view text, const std::optional<TextEdit>& edit) {
  TSInput input{};
  // The payload points at parse's own parameter, so it is valid only for the ts_parser_parse call
  // below.
  input.payload = &text;
  input.read = read_text;
  input.encoding = TSInputEncodingUTF8;
  TSTree* old_tree = nullptr;
  // The old tree must be edited before it is passed back, so its byte and point positions line up
  // with the new text; without an edit the text is parsed from scratch.
  if (tree_ && edit) {
    const TSInputEdit ts_edit{clamp32(edit->start_byte),   clamp32(edit->old_end_byte),
                              clamp32(edit->new_end_byte), to_ts(edit->start_point),
                              to_ts(edit->old_end_point),  to_ts(edit->new_end_point)};
    ts_tree_edit(tree_.get(), &ts_edit);
    old_tree = tree_.get();
  }
  // If the parser returns null, tree_ becomes null and has_tree is false.
  tree_.reset(ts_parser_parse(parser_.get(), old_tree, input));
}

std::vector<HighlightSpan> Syntax::highlight(std::string_view text, std::uint64_t start,
                                             std::uint64_t end, const Theme& theme) const {
  const HighlightColors colors = highlight_colors(theme);
  std::vector<HighlightSpan> spans;
  // An empty or inverted range yields no spans.
  if (!tree_ || start >= end) return spans;

  std::unique_ptr<TSQueryCursor, CursorDeleter> cursor(ts_query_cursor_new());
  ts_query_cursor_set_byte_range(cursor.get(), clamp32(start), clamp32(end));
  ts_query_cursor_exec(cursor.get(), config_->query.get(), ts_tree_root_node(tree_.get()));

  // Captures come by node start, and for one node in pattern order; a later capture
  // of the same node replaces the earlier one's name, even with no name of its own.
  std::vector<Capture> captures;
  TSQueryMatch match;
  std::uint32_t capture_index = 0;
  while (ts_query_cursor_next_capture(cursor.get(), &match, &capture_index)) {
    // Removing the match keeps its remaining captures from arriving later in this loop.
    if (!config_->predicates_hold(match, text)) {
      ts_query_cursor_remove_match(cursor.get(), match.id);
      continue;
    }
    const TSQueryCapture& capture = match.captures[capture_index];
    const std::optional<std::size_t> name = config_->capture_map[capture.index];
    // Example: a node captured first as "@variable" and then as "@function.call" keeps only the
    // later capture's name.
    if (!captures.empty() && ts_node_eq(captures.back().node, capture.node)) {
      captures.back().name = name;
    } else {
      captures.push_back({capture.node, name});
    }
  }

  // Nested nodes become flat spans: a stack of the enclosing nodes' ends and names,
  // and p, the first byte not yet emitted.
  std::vector<std::pair<std::uint64_t, std::size_t>> stack;
  // Example with start 0: an outer node [0,10) named A and an inner node [3,5) named B give [0,3)
  // A, [3,5) B and [5,10) A.
  std::uint64_t p = start;
  auto emit = [&](std::uint64_t from, std::uint64_t to, std::size_t name) {
    spans.push_back({from, to, colors[name]});
  };
  for (const Capture& c : captures) {
    const std::uint64_t s = ts_node_start_byte(c.node);
    const std::uint64_t e = ts_node_end_byte(c.node);
    // Unnamed and empty captures are never pushed, so the enclosing node keeps colouring their
    // bytes.
    if (!c.name || s >= e) continue;
    // Pops every enclosing node that ends at or before s, first emitting whatever remains of it up
    // to its end.
    while (!stack.empty()) {
      const auto [t, n] = stack.back();
      if (s < t) break;
      if (p < t) {
        emit(p, t, n);
        p = t;
      }
      stack.pop_back();
    }
    if (!stack.empty() && p < s) emit(p, s, stack.back().second);
    stack.emplace_back(e, *c.name);
    // p only moves forward, so a node that begins before start does not pull it back, and no span
    // begins before start.
    if (p < s) p = s;
  }
  // Emits the tails of the nodes still open, innermost first.
  while (!stack.empty()) {
    const auto [t, n] = stack.back();
    if (p < t) {
      emit(p, t, n);
      p = t;
    }
    stack.pop_back();
  }
  return spans;
}

}  // namespace tolvan
