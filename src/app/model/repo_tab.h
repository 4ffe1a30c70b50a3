#pragma once
// One repository tab of the Git window.
#include <optional>
#include <string>

#include "app/model/repo_view.h"

namespace tolvan {

// An inactive tab's view together with its unsent commit message.
struct ParkedView {
  RepoView view;
  std::string draft;

  friend bool operator==(const ParkedView&, const ParkedView&) = default;
};

struct RepoTab {
  // The folder as opened: the repository's top folder as git reports it, or the
  // folder given when git found no repository there. Never normalised (on Linux
  // it keeps git's slashes); compare tabs with normalize_path.
  std::string folder;
  // None while the tab is active, and for a tab never shown yet (it starts from
  // a fresh view when first activated).
  std::optional<ParkedView> parked;

  friend bool operator==(const RepoTab&, const RepoTab&) = default;
};

}  // namespace tolvan
