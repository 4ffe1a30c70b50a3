#pragma once
// The one modal dialog a repository view may hold. The dialogs themselves (their
// texts, defaults and what OK runs) are built with the dialog handling; this is
// only the record the view keeps, so a tab switch parks an open dialog with its tab.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tolvan {

// Decides what OK runs.
enum class DialogKind : std::uint8_t {
  Push = 0,
  NewBranch = 1,
  Stash = 2,
  ApplyStash = 3,
  DiscardAll = 4,
  DiscardFiles = 5,
  Confirm = 6,
  RenameBranch = 7,
  NewTag = 8,
  Merge = 9,
};

// One tick box.
struct DialogOption {
  std::string label;
  bool checked = false;

  friend bool operator==(const DialogOption&, const DialogOption&) = default;
};

struct DialogState {
  // The commit picked in the commit picker, by its hash, so a refresh that
  // shifts the picker's rows never changes what OK merges.
  std::optional<std::string> picked_commit;
  std::string title;
  std::vector<std::string> lines;  // message lines under the title
  std::vector<DialogOption> options;
  std::vector<std::string> choices;  // one-of-many (the Push dialog's remotes)
  // Carried from opening to OK: a stash reference, or a branch's old name.
  std::optional<std::string> payload;
  std::string ok_label;
  std::size_t selected_choice = 0;
  float picker_scroll = 0;  // physical pixels
  bool has_input = false;   // shows the window's dialog input
  bool picker = false;      // shows the commit picker
  DialogKind kind = DialogKind::Confirm;

  friend bool operator==(const DialogState&, const DialogState&) = default;
};

}  // namespace tolvan
