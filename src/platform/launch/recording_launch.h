#pragma once
// Fakes of the launcher and the folder picker for tests of the windows: the
// launcher keeps every call in `calls` (as "name argument"), the picker answers
// with `next` and keeps the start folders it was given.
#include <optional>
#include <string>
#include <vector>

#include "platform/launch/folder_picker.h"
#include "platform/launch/launcher.h"

namespace tolvan {

class RecordingLauncher final : public Launcher {
 public:
  std::vector<std::string> calls;

  void open_file(const std::string& path) override { calls.push_back("open_file " + path); }
  void show_in_folder(const std::string& path) override {
    calls.push_back("show_in_folder " + path);
  }
  void open_address(const std::string& address) override {
    calls.push_back("open_address " + address);
  }
};

class ScriptedFolderPicker final : public FolderPicker {
 public:
  FolderPick next;
  std::vector<std::optional<std::string>> starts;

  FolderPick pick_folder(const std::optional<std::string>& start_folder) override {
    starts.push_back(start_folder);
    return next;
  }
};

}  // namespace tolvan
