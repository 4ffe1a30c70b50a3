#pragma once
// The selected files of one File Status list. The click and key handlers that
// grow and shrink it, and the diff of its focus, live with the File Status view.
#include <cstddef>
#include <string>
#include <vector>

namespace tolvan {

struct FileSelection {
  // In the order the paths joined the selection; never empty (a selection that
  // would lose its last path becomes none instead).
  std::vector<std::string> paths;
  std::string focus;       // the path whose diff is shown: the row pressed last
  std::size_t anchor = 0;  // row index in its list that Shift ranges start from
  bool staged = false;     // which list; a selection never spans both

  friend bool operator==(const FileSelection&, const FileSelection&) = default;
};

}  // namespace tolvan
