#pragma once
// A folder being opened as a tab while git names its repository on a worker.
#include <cstdint>
#include <optional>
#include <string>

#include "git/toplevel.h"

namespace tolvan {

struct PendingOpen {
  // What asked for the open, which decides what its answer does.
  enum class Kind : std::uint8_t {
    Folder,            // the folder picker or a second instance: a tab for it
    StartFolder,       // the start folder: a tab, and the start's first refresh
    CurrentDirectory,  // a start with no tab: the current directory's repository, if any
    Submodule,         // a submodule of the tab it was opened from
  };
  std::uint64_t id = 0;
  Kind kind = Kind::Folder;
  std::string folder;  // the folder git is asked about, as given
  // A submodule's path under its tab's folder, and that folder.
  std::string relative;
  std::string parent;
  std::optional<TopLevel> answer;  // once git has answered
};

}  // namespace tolvan
