#pragma once
// Programs the Git window starts for the user: a file opened in its default
// program, a file shown in the file manager, the product's web site in the
// browser. None is waited for by the caller and a failure to start is ignored:
// the window keeps nothing of the started program.
#include <functional>
#include <string>

namespace tolvan {

class Launcher {
 public:
  virtual ~Launcher() = default;

  // "Open file" of the file menu, with the file's absolute path (the repository
  // folder joined with the file's path). Script and executable types open in a
  // text editor and are never run.
  virtual void open_file(const std::string& path) = 0;
  // "Show in Explorer" of the file menu: the file manager with the file selected.
  virtual void show_in_folder(const std::string& path) = 0;
  // "Take me there" of the update banner: kProductWebSite in the web browser.
  virtual void open_address(const std::string& address) = 0;
};

// Runs one launch away from the calling thread.
using LaunchStarter = std::function<void(std::function<void()>)>;

// Starts a detached thread for the launch. When no thread can be had the launch
// is dropped: a failure to start is ignored, and it must not end the program.
void start_launch_thread(std::function<void()> launch);

// The operating system's programs.
//
// Linux: "Open file" uses xdg-open, except for a script or executable type (an
// extension in kScriptExtensions, or a file with an execute bit that is not a
// folder), which opens in the desktop's default text/plain application through
// gio or gtk-launch, and otherwise falls back to showing its folder; "Show in
// folder" asks the file manager over D-Bus (org.freedesktop.FileManager1
// ShowItems, through dbus-send or gdbus) and falls back to xdg-open on the
// folder; addresses open with xdg-open. Each launch runs on its own thread, which
// waits for the programs it starts so that none stays a zombie.
//
// Windows: "explorer" <path> or "notepad" <path>; "explorer" "/select,<path>";
// "cmd" "/C" "start" "" <address> without a console window.
class SystemLauncher final : public Launcher {
 public:
  SystemLauncher() : SystemLauncher(start_launch_thread) {}
  // Tests pass a starter that runs the launch at once, on the calling thread.
  explicit SystemLauncher(LaunchStarter start) : start_(std::move(start)) {}

  void open_file(const std::string& path) override;
  void show_in_folder(const std::string& path) override;
  void open_address(const std::string& address) override;

 private:
  LaunchStarter start_;
};

}  // namespace tolvan
