#include "platform/launch/folder_picker.h"

#include <filesystem>
#include <system_error>

#ifndef _WIN32

#include <vector>

#include "platform/process.h"

namespace tolvan {
namespace {

// What one picker program said: a folder, a cancel, or nothing usable (not
// there, or it failed before showing a dialog, as zenity does without a display).
std::optional<FolderPick> ask(const std::string& program, const std::vector<std::string>& args) {
  const ProcessResult r = run_process({program, args, {}});
  if (!r.started) return std::nullopt;
  // GTK's zenity also exits with 1, the cancel code, when it cannot reach the
  // display; that is a picker that could not be shown, not a cancel.
  if (r.exit_code == 1 && r.err.find("cannot open display") != std::string::npos)
    return std::nullopt;
  if (r.exit_code == 1) return FolderPick{FolderPickOutcome::Cancelled, {}};
  if (r.exit_code != 0) return std::nullopt;
  // Both programs end the path with one line feed. Only that goes: a folder name
  // may end in blanks.
  std::string folder = r.out;
  if (!folder.empty() && folder.back() == '\n') folder.pop_back();
  if (folder.empty()) return FolderPick{FolderPickOutcome::Cancelled, {}};
  return FolderPick{FolderPickOutcome::Picked, std::move(folder)};
}

}  // namespace

FolderPick SystemFolderPicker::pick_folder(const std::optional<std::string>& start_folder) {
  std::optional<std::string> start;
  if (start_folder && !start_folder->empty() && start_folder->front() == '/') {
    std::error_code ec;
    if (std::filesystem::is_directory(*start_folder, ec)) start = *start_folder;
  }

  std::vector<std::string> zenity_args{"--file-selection", "--directory"};
  // zenity opens inside the folder only when the name ends in a slash.
  if (start) zenity_args.push_back("--filename=" + *start + (start->back() == '/' ? "" : "/"));
  if (auto pick = ask("zenity", zenity_args)) return *pick;

  std::vector<std::string> kdialog_args{"--getexistingdirectory"};
  if (start) kdialog_args.push_back(*start);
  if (auto pick = ask("kdialog", kdialog_args)) return *pick;

  return FolderPick{FolderPickOutcome::NoPicker, {}};
}

}  // namespace tolvan

#else  // _WIN32

// clang-format off
#include <windows.h>
#include <shobjidl.h>
// clang-format on

#include "platform/win_text.h"

#ifdef _MSC_VER
#pragma comment(lib, "ole32.lib")
#pragma comment(lib, "shell32.lib")
#endif

namespace tolvan {
namespace {

using win::widen;

std::string narrow(const wchar_t* w) {
  const int len = static_cast<int>(wcslen(w));
  if (len == 0) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, w, len, nullptr, 0, nullptr, nullptr);
  std::string s(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, w, len, s.data(), n, nullptr, nullptr);
  return s;
}

}  // namespace

FolderPick SystemFolderPicker::pick_folder(const std::optional<std::string>& start_folder) {
  const HRESULT init = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  FolderPick pick{FolderPickOutcome::NoPicker, {}};
  IFileOpenDialog* dialog = nullptr;
  if (SUCCEEDED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER,
                                 IID_PPV_ARGS(&dialog)))) {
    DWORD options = 0;
    dialog->GetOptions(&options);
    dialog->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM);
    if (start_folder) {
      std::error_code ec;
      if (std::filesystem::is_directory(widen(*start_folder), ec)) {
        IShellItem* folder = nullptr;
        if (SUCCEEDED(SHCreateItemFromParsingName(widen(*start_folder).c_str(), nullptr,
                                                  IID_PPV_ARGS(&folder)))) {
          dialog->SetFolder(folder);
          folder->Release();
        }
      }
    }
    pick.outcome = FolderPickOutcome::Cancelled;
    if (SUCCEEDED(dialog->Show(nullptr))) {
      IShellItem* item = nullptr;
      if (SUCCEEDED(dialog->GetResult(&item))) {
        PWSTR path = nullptr;
        if (SUCCEEDED(item->GetDisplayName(SIGDN_FILESYSPATH, &path))) {
          pick = FolderPick{FolderPickOutcome::Picked, narrow(path)};
          CoTaskMemFree(path);
        }
        item->Release();
      }
    }
    dialog->Release();
  }
  if (SUCCEEDED(init)) CoUninitialize();
  return pick;
}

}  // namespace tolvan

#endif
