/*
 * Picks the stash reference from the head of a stash-list line.
 */
#include "app/model/stash_ref.h"

#include "platform/unicode.h"

namespace tolvan {

std::optional<std::string> stash_ref_of(std::string_view line) {
  // Without a colon, find gives npos, so substr keeps the whole line.
  const std::string_view head = trim_white_space(line.substr(0, line.find(':')));
  if (!head.starts_with("stash@{") || !head.ends_with('}')) return std::nullopt;
  return std::string(head);
}

}  // namespace tolvan
