#include "platform/launch/launcher.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/launch/open_rules.h"
#include "platform/thread_start.h"

namespace fs = std::filesystem;

namespace tolvan {

void start_launch_thread(std::function<void()> launch) {
  // No thread: the launch is dropped like any other failure to start.
  (void)spawn_detached(std::move(launch));
}

}  // namespace tolvan

#ifndef _WIN32

#include <sys/stat.h>

#include <cstdlib>

#include "platform/launch/quiet_process.h"
#include "platform/process.h"

namespace tolvan {
namespace {

// An absolute path without trailing slashes, or none when the current folder
// is gone. The started programs then never see an argument that begins with "-"
// and could be read as an option.
std::optional<std::string> absolute_path(const std::string& path) {
  std::error_code ec;
  std::string abs = fs::absolute(fs::path(path), ec).string();
  if (ec || abs.empty() || abs.front() != '/') return std::nullopt;
  while (abs.size() > 1 && abs.back() == '/') abs.pop_back();
  return abs;
}

std::string parent_folder(const std::string& abs) {
  const auto slash = abs.rfind('/');
  if (slash == std::string::npos || slash == 0) return "/";
  return abs.substr(0, slash);
}

// An execute bit on anything but a folder: opening it with its default program
// could run it.
bool is_executable_file(const std::string& abs) {
  struct stat st;
  if (::stat(abs.c_str(), &st) != 0) return false;
  return !S_ISDIR(st.st_mode) && (st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0;
}

bool opens_as_text(const std::string& abs) {
  return has_script_extension(fs::path(abs).filename().string()) || is_executable_file(abs);
}

// The desktop id of the default text/plain application, as xdg-mime reports it.
std::optional<std::string> default_text_editor_id() {
  const ProcessResult r = run_process({"xdg-mime", {"query", "default", "text/plain"}, {}});
  if (!r.started || r.exit_code != 0) return std::nullopt;
  std::string id = r.out.substr(0, r.out.find_first_of(";\n"));
  while (!id.empty() && (id.back() == ' ' || id.back() == '\t' || id.back() == '\r')) id.pop_back();
  // An id is a file name; one that begins with "-" would be an option to
  // gtk-launch.
  if (id.empty() || id.front() == '-' || id.find('/') != std::string::npos) return std::nullopt;
  return id;
}

// The applications folders in the order the desktop entry rules search them.
std::vector<std::string> application_folders() {
  std::vector<std::string> dirs;
  const char* data_home = std::getenv("XDG_DATA_HOME");
  const char* home = std::getenv("HOME");
  if (data_home && data_home[0] == '/')
    dirs.push_back(data_home);
  else if (home && home[0] == '/')
    dirs.push_back(std::string(home) + "/.local/share");
  const char* data_dirs = std::getenv("XDG_DATA_DIRS");
  std::string list = data_dirs && data_dirs[0] ? data_dirs : "/usr/local/share:/usr/share";
  for (std::size_t start = 0; start <= list.size();) {
    const auto colon = std::min(list.find(':', start), list.size());
    const std::string dir = list.substr(start, colon - start);
    if (!dir.empty() && dir.front() == '/') dirs.push_back(dir);
    start = colon + 1;
  }
  for (auto& d : dirs) d += "/applications/";
  return dirs;
}

// The desktop file of an id. An id names a file in an applications folder, where
// a "-" may stand for a subfolder ("kde4-kate.desktop" for kde4/kate.desktop).
std::optional<std::string> find_desktop_file(const std::string& id) {
  std::vector<std::string> names{id};
  for (std::size_t i = 0; i < id.size(); ++i) {
    if (id[i] != '-') continue;
    std::string name = id;
    name[i] = '/';
    names.push_back(name);
  }
  for (const auto& dir : application_folders()) {
    for (const auto& name : names) {
      std::error_code ec;
      if (fs::is_regular_file(dir + name, ec)) return dir + name;
    }
  }
  return std::nullopt;
}

void show_in_file_manager(const std::string& abs) {
  const std::string uri = file_uri(abs);
  const QuietRun dbus_send = run_quiet(
      "dbus-send",
      {"--session", "--print-reply", "--reply-timeout=10000", "--dest=org.freedesktop.FileManager1",
       "--type=method_call", "/org/freedesktop/FileManager1",
       "org.freedesktop.FileManager1.ShowItems", "array:string:" + uri, "string:"});
  if (dbus_send.succeeded()) return;
  // gdbus only stands in for a missing dbus-send: when dbus-send ran and the call
  // failed, no file manager answers on this bus and gdbus would fail the same way.
  if (!dbus_send.started) {
    const QuietRun gdbus =
        run_quiet("gdbus", {"call", "--session", "--dest", "org.freedesktop.FileManager1",
                            "--object-path", "/org/freedesktop/FileManager1", "--method",
                            "org.freedesktop.FileManager1.ShowItems", "--timeout", "10",
                            "['" + uri + "']", "''"});
    if (gdbus.succeeded()) return;
  }
  run_quiet("xdg-open", {parent_folder(abs)});
}

// Opens a script or executable in the default text editor. xdg-open is never
// used for it, since its handler for the type may run the file; when no editor
// can be started the file's folder is shown instead.
void open_in_text_editor(const std::string& abs) {
  if (const auto id = default_text_editor_id()) {
    if (const auto desktop_file = find_desktop_file(*id)) {
      if (run_quiet("gio", {"launch", *desktop_file, abs}).succeeded()) return;
    }
    if (run_quiet("gtk-launch", {*id, abs}).succeeded()) return;
  }
  show_in_file_manager(abs);
}

}  // namespace

void SystemLauncher::open_file(const std::string& path) {
  const auto abs_path = absolute_path(path);
  if (!abs_path) return;
  start_([abs = *abs_path] {
    if (opens_as_text(abs))
      open_in_text_editor(abs);
    else
      run_quiet("xdg-open", {abs});
  });
}

void SystemLauncher::show_in_folder(const std::string& path) {
  const auto abs_path = absolute_path(path);
  if (!abs_path) return;
  start_([abs = *abs_path] { show_in_file_manager(abs); });
}

void SystemLauncher::open_address(const std::string& address) {
  start_([address] { run_quiet("xdg-open", {address}); });
}

}  // namespace tolvan

#else  // _WIN32

#include <windows.h>

#include "platform/win_text.h"

namespace tolvan {
namespace {

using win::append_quoted;
using win::widen;

// Starts the program and lets it go: both handles are closed at once, so
// nothing of the process stays with us.
void start_detached(const std::string& program, const std::vector<std::string>& args,
                    bool no_window) {
  std::wstring line;
  append_quoted(line, widen(program));
  for (const auto& a : args) {
    line += L' ';
    append_quoted(line, widen(a));
  }
  STARTUPINFOW si{};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi{};
  const DWORD flags = no_window ? CREATE_NO_WINDOW : 0;
  if (CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, flags, nullptr, nullptr, &si,
                     &pi)) {
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
  }
}

}  // namespace

void SystemLauncher::open_file(const std::string& path) {
  // The file name is the part after the last separator; both slashes separate.
  const auto sep = path.find_last_of("\\/");
  const std::string name = sep == std::string::npos ? path : path.substr(sep + 1);
  const bool script = has_script_extension(name);
  start_detached(script ? "notepad" : "explorer", {path}, false);
}

void SystemLauncher::show_in_folder(const std::string& path) {
  start_detached("explorer", {"/select," + path}, false);
}

void SystemLauncher::open_address(const std::string& address) {
  start_detached("cmd", {"/C", "start", "", address}, true);
}

}  // namespace tolvan

#endif
