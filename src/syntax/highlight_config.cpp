// GCC 12 reports a false "may be used uninitialized" inside <regex>'s std::function
// when sanitizers change its inlining; the library code is not ours to fix.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include "syntax/highlight_config.h"

#include <algorithm>
#include <expected>
#include <mutex>
#include <regex>
#include <string>

#include "embedded/lua_highlights_query.h"
#include "syntax/highlight_names.h"

// The grammar the highlights query is compiled against; a query naming node types it lacks fails
// in build_highlight_config.
extern "C" const TSLanguage* tree_sitter_lua(void);

namespace tolvan {

// Held through a shared pointer to const in TextPredicate, so copies of a predicate share one
// compiled pattern.
struct PredicateRegex {
  std::regex regex;
};

namespace {

std::string_view embedded_query() {
  const auto bytes = embedded::lua_highlights_query();
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// TSQueryErrorNone, and any value not listed, fall through to "unknown".
std::string_view query_error_name(TSQueryError error) {
  switch (error) {
    case TSQueryErrorNone:
      break;
    case TSQueryErrorSyntax:
      return "syntax";
    case TSQueryErrorNodeType:
      return "node type";
    case TSQueryErrorField:
      return "field";
    case TSQueryErrorCapture:
      return "capture";
    case TSQueryErrorStructure:
      return "structure";
    case TSQueryErrorLanguage:
      return "language";
  }
  return "unknown";
}

// The query's string for `id`, sized by the length tree-sitter reports, so it does not rely on a
// terminating null.
std::string_view query_string(const TSQuery* q, std::uint32_t id) {
  std::uint32_t length = 0;
  const char* s = ts_query_string_value_for_id(q, id, &length);
  return {s, length};
}

// Turns one predicate's steps (operator, arguments) into a TextPredicate. Predicates
// this code does not know (directives such as #set!) are left to nobody and ignored;
// a known one with the wrong arguments makes the query unusable.
std::expected<std::optional<TextPredicate>, std::string> parse_predicate(
    const TSQuery* q, const std::vector<TSQueryPredicateStep>& steps) {
  if (steps.empty() || steps[0].type != TSQueryPredicateStepTypeString) {
    return std::unexpected("a predicate without its operator");
  }
  std::string_view op = query_string(q, steps[0].value_id);
  const auto wrong_arguments = [name = std::string(op)] {
    return std::unexpected("wrong arguments to #" + name);
  };
  TextPredicate p;
  // "not-eq?" becomes Eq with negated set, and predicates_hold then needs the test to fail.
  if (op.starts_with("not-")) {
    p.negated = true;
    op.remove_prefix(4);
  }
  if (op == "eq?") {
    p.kind = TextPredicate::Kind::Eq;
  } else if (op == "match?") {
    p.kind = TextPredicate::Kind::Match;
  } else if (op == "any-of?") {
    p.kind = TextPredicate::Kind::AnyOf;
  } else {
    // Success with no predicate: the caller skips it, and the pattern matches as if it were
    // absent.
    return std::optional<TextPredicate>{};
  }
  // The shortest form is three steps: operator, capture, one argument, as in #eq? @a "x".
  if (steps.size() < 3 || steps[1].type != TSQueryPredicateStepTypeCapture) {
    return wrong_arguments();
  }
  p.capture = steps[1].value_id;
  for (std::size_t i = 2; i < steps.size(); ++i) {
    if (steps[i].type == TSQueryPredicateStepTypeCapture) {
      // A second capture is allowed only as the one argument of #eq?, which then compares the
      // texts of two captures.
      if (p.kind != TextPredicate::Kind::Eq || steps.size() != 3) return wrong_arguments();
      p.other_capture = steps[i].value_id;
    } else {
      p.values.emplace_back(query_string(q, steps[i].value_id));
    }
  }
  // Eq and Match take exactly one argument, AnyOf one or more, so values[0] exists wherever it is
  // read below.
  if (p.kind != TextPredicate::Kind::AnyOf && steps.size() != 3) return wrong_arguments();
  if (p.kind == TextPredicate::Kind::Match) {
    try {
      // Compiled once here; a pattern that does not compile makes the whole query fail rather than
      // silently matching nothing.
      p.regex = std::make_shared<const PredicateRegex>(
          PredicateRegex{std::regex(p.values[0], std::regex::ECMAScript)});
    } catch (const std::regex_error& e) {
      return std::unexpected("#match? pattern does not compile: " + std::string(e.what()));
    }
  }
  return std::optional<TextPredicate>{std::move(p)};
}

// The text of the first node captured as `capture` in the match; none when the
// capture is absent or the node lies outside the text.
std::optional<std::string_view> capture_text(const TSQueryMatch& match, std::uint32_t capture,
                                             std::string_view text) {
  for (std::uint16_t i = 0; i < match.capture_count; ++i) {
    if (match.captures[i].index != capture) continue;
    const std::uint32_t start = ts_node_start_byte(match.captures[i].node);
    const std::uint32_t end = ts_node_end_byte(match.captures[i].node);
    // Keeps substr from throwing when a node's offsets reach past the text it is checked against.
    if (start > end || end > text.size()) return std::nullopt;
    return text.substr(start, end - start);
  }
  return std::nullopt;
}

}  // namespace

// Set during static initialisation from the embedded bytes.
const std::string_view kLuaHighlightsQuery = embedded_query();

// Every predicate of the match's pattern must hold. A capture missing from the match is skipped,
// so it cannot reject the match.
bool HighlightConfig::predicates_hold(const TSQueryMatch& match, std::string_view text) const {
  // A pattern index beyond the table has no predicates and is accepted.
  if (match.pattern_index >= predicates.size()) return true;
  for (const TextPredicate& p : predicates[match.pattern_index]) {
    const std::optional<std::string_view> subject = capture_text(match, p.capture, text);
    // A quantified capture that matched nothing has no text to disagree with.
    if (!subject) continue;
    bool holds = false;
    switch (p.kind) {
      case TextPredicate::Kind::Eq:
        if (p.other_capture) {
          const auto other = capture_text(match, *p.other_capture, text);
          holds = other && *other == *subject;
        } else {
          holds = *subject == p.values[0];
        }
        break;
      case TextPredicate::Kind::Match:
        holds = std::regex_search(subject->begin(), subject->end(), p.regex->regex);
        break;
      case TextPredicate::Kind::AnyOf:
        holds = std::find(p.values.begin(), p.values.end(), *subject) != p.values.end();
        break;
    }
    // The result must differ from negated: #eq? that holds (negated false) passes, while #not-eq?
    // that holds (negated true) rejects the match.
    if (holds == p.negated) return false;
  }
  return true;
}

// Compiles the query, maps each capture id to a highlight name, then splits each pattern's
// predicate steps into TextPredicates; the first bad predicate fails the whole build.
std::expected<HighlightConfig, std::string> build_highlight_config(std::string_view query_source) {
  std::uint32_t error_offset = 0;
  TSQueryError error = TSQueryErrorNone;
  HighlightConfig config;
  config.query.reset(ts_query_new(tree_sitter_lua(), query_source.data(),
                                  static_cast<std::uint32_t>(query_source.size()), &error_offset,
                                  &error));
  if (!config.query || error != TSQueryErrorNone) {
    return std::unexpected("highlights query: " + std::string(query_error_name(error)) +
                           " error at byte " + std::to_string(error_offset));
  }
  const TSQuery* q = config.query.get();

  const std::uint32_t captures = ts_query_capture_count(q);
  for (std::uint32_t id = 0; id < captures; ++id) {
    std::uint32_t length = 0;
    const char* name = ts_query_capture_name_for_id(q, id, &length);
    // Indexed by capture id, so a capture's highlight is found directly from a match's capture
    // index.
    config.capture_map.push_back(match_highlight_name({name, length}));
  }

  const std::uint32_t patterns = ts_query_pattern_count(q);
  // One list per pattern, indexed as match.pattern_index is in predicates_hold.
  config.predicates.resize(patterns);
  for (std::uint32_t pattern = 0; pattern < patterns; ++pattern) {
    std::uint32_t count = 0;
    const TSQueryPredicateStep* steps = ts_query_predicates_for_pattern(q, pattern, &count);
    std::vector<TSQueryPredicateStep> current;
    for (std::uint32_t i = 0; i < count; ++i) {
      // Steps come as one flat list, and a Done step closes each predicate.
      if (steps[i].type != TSQueryPredicateStepTypeDone) {
        current.push_back(steps[i]);
        continue;
      }
      auto parsed = parse_predicate(q, current);
      if (!parsed) return std::unexpected("highlights query: " + parsed.error());
      if (*parsed) config.predicates[pattern].push_back(std::move(**parsed));
      current.clear();
    }
  }
  return config;
}

// Built once, on the first call from any thread. If the embedded query fails to build, this call
// and every later one return nullptr without trying again.
const HighlightConfig* highlight_config() {
  static std::once_flag once;
  static std::optional<HighlightConfig> config;
  std::call_once(once, [] {
    if (auto built = build_highlight_config(embedded_query())) config = std::move(*built);
  });
  return config ? &*config : nullptr;
}

}  // namespace tolvan
