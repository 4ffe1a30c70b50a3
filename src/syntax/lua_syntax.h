#pragma once
// The syntax tree of one Lua document, re-parsed incrementally after edits, and the
// coloured spans of a byte range of it.
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "syntax/highlight_config.h"
#include "syntax/highlight_span.h"
#include "syntax/text_edit.h"

namespace tolvan {

struct Theme;

class Syntax {
 public:
  // A parser for the Lua grammar; fails when the highlights query does not compile
  // or the parser refuses the language, so the document is shown without colours.
  static std::expected<Syntax, std::string> create();
  // As create, over a given configuration (which must outlive the Syntax).
  static std::expected<Syntax, std::string> create(const HighlightConfig& config);

  // Parses text. With a previous tree and an edit the tree is edited and reused;
  // otherwise the text is parsed from scratch.
  void parse(std::string_view text, const std::optional<TextEdit>& edit);

  bool has_tree() const { return tree_ != nullptr; }

  // Coloured spans of [start, end) of text (the text last parsed), ascending and
  // disjoint, none starting before start; a span may run past end to its node's end.
  std::vector<HighlightSpan> highlight(std::string_view text, std::uint64_t start,
                                       std::uint64_t end, const Theme& theme) const;

 private:
  struct ParserDeleter {
    void operator()(TSParser* p) const { ts_parser_delete(p); }
  };
  struct TreeDeleter {
    void operator()(TSTree* t) const { ts_tree_delete(t); }
  };

  explicit Syntax(const HighlightConfig& config) : config_(&config) {}

  const HighlightConfig* config_;
  std::unique_ptr<TSParser, ParserDeleter> parser_;
  std::unique_ptr<TSTree, TreeDeleter> tree_;
};

}  // namespace tolvan
