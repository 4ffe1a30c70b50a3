#pragma once
// The system's folder picker, shown when the user opens a folder as a tab. The
// call returns when the user has chosen or cancelled; the caller decides which
// thread waits for it.
#include <optional>
#include <string>
#include <string_view>

namespace tolvan {

// The status message when the system has no folder picker to show.
inline constexpr std::string_view kNoFolderPickerMessage = "no folder picker available";

enum class FolderPickOutcome { Picked, Cancelled, NoPicker };

struct FolderPick {
  FolderPickOutcome outcome = FolderPickOutcome::Cancelled;
  std::string folder;  // the chosen folder when Picked
};

class FolderPicker {
 public:
  virtual ~FolderPicker() = default;
  // `start_folder` is where the picker opens (the active tab's folder); it is used
  // only when it is an existing folder given as an absolute path.
  virtual FolderPick pick_folder(const std::optional<std::string>& start_folder) = 0;
};

// Linux: "zenity" "--file-selection" "--directory", or "kdialog"
// "--getexistingdirectory" when zenity is missing or cannot show its dialog.
// Windows: the shell's folder dialog.
class SystemFolderPicker final : public FolderPicker {
 public:
  FolderPick pick_folder(const std::optional<std::string>& start_folder) override;
};

}  // namespace tolvan
