#pragma once
// The compiled Lua highlights query, built once per process and shared read-only.
#include <tree_sitter/api.h>

#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolvan {

// The embedded highlights query for the Lua grammar.
extern const std::string_view kLuaHighlightsQuery;

// A compiled regular expression for #match? (defined where it is used, so <regex>
// stays out of every other translation unit).
struct PredicateRegex;

// A text condition on a match (#eq?, #match?, #any-of? and their #not- forms). The
// tree-sitter C library parses these but leaves their evaluation to its user.
struct TextPredicate {
  enum class Kind { Eq, Match, AnyOf };
  Kind kind = Kind::Eq;
  bool negated = false;
  std::uint32_t capture = 0;                    // the capture whose text is tested
  std::optional<std::uint32_t> other_capture;   // #eq? against another capture's text
  std::vector<std::string> values;              // #eq? literal, #any-of? list
  std::shared_ptr<const PredicateRegex> regex;  // #match?
};

struct QueryDeleter {
  void operator()(TSQuery* q) const { ts_query_delete(q); }
};

struct HighlightConfig {
  std::unique_ptr<TSQuery, QueryDeleter> query;
  // One entry per capture name of the query, in capture order: the index into
  // kHighlightNames it is coloured as, or none.
  std::vector<std::optional<std::size_t>> capture_map;
  // The text predicates of each pattern, by pattern index.
  std::vector<std::vector<TextPredicate>> predicates;

  // Whether every text predicate of the match's pattern holds, reading the captured
  // nodes' text from the text the tree was parsed from.
  bool predicates_hold(const TSQueryMatch& match, std::string_view text) const;
};

// Compiles a highlights query for the Lua grammar; fails with what is wrong (the
// kind of error and its byte offset, or the predicate) when it does not compile.
std::expected<HighlightConfig, std::string> build_highlight_config(std::string_view query_source);

// The process-wide configuration of kLuaHighlightsQuery, built on first use under a
// one-time guard; null when the query does not compile (nothing is highlighted then).
const HighlightConfig* highlight_config();

}  // namespace tolvan
