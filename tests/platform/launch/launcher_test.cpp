#include "platform/launch/launcher.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/launch/open_rules.h"
#include "platform/launch/stub_programs.h"
#include "support/processes.h"

namespace tolvan {
namespace {

using test::Call;
using test::StubPrograms;

// Runs each launch at once on the test's thread, so every program a launch
// starts has run and been logged when the call returns.
void run_inline(std::function<void()> launch) { launch(); }

struct Stub {
  Stub(std::string n, int c = 0, std::string o = "")
      : name(std::move(n)), code(c), out(std::move(o)) {}
  std::string name;
  int code;
  std::string out;
};

// Expected arguments may name the case's paths: $FILE (the file's absolute path),
// $FOLDER (its folder), $URI (its file URI) and $DESKTOP (the desktop entry).
struct Paths {
  std::string file, folder, desktop;
};

std::string expand(std::string text, const Paths& p) {
  const std::pair<std::string, std::string> names[] = {{"$FILE", p.file},
                                                       {"$FOLDER", p.folder},
                                                       {"$URI", file_uri(p.file)},
                                                       {"$DESKTOP", p.desktop}};
  for (const auto& [name, value] : names) {
    for (auto at = text.find(name); at != std::string::npos;
         at = text.find(name, at + value.size()))
      text.replace(at, name.size(), value);
  }
  return text;
}

std::vector<Call> expand(const std::vector<Call>& calls, const Paths& p) {
  std::vector<Call> out;
  for (const auto& c : calls) {
    Call e{c.program, {}};
    for (const auto& a : c.args) e.args.push_back(expand(a, p));
    out.push_back(e);
  }
  return out;
}

const Call kXdgMime{"xdg-mime", {"query", "default", "text/plain"}};
const Call kDbusSend{
    "dbus-send",
    {"--session", "--print-reply", "--reply-timeout=10000", "--dest=org.freedesktop.FileManager1",
     "--type=method_call", "/org/freedesktop/FileManager1",
     "org.freedesktop.FileManager1.ShowItems", "array:string:$URI", "string:"}};
const Call kGdbus{"gdbus",
                  {"call", "--session", "--dest", "org.freedesktop.FileManager1", "--object-path",
                   "/org/freedesktop/FileManager1", "--method",
                   "org.freedesktop.FileManager1.ShowItems", "--timeout", "10", "['$URI']", "''"}};
const Call kOpenFile{"xdg-open", {"$FILE"}};
const Call kOpenFolder{"xdg-open", {"$FOLDER"}};
const Call kGioLaunch{"gio", {"launch", "$DESKTOP", "$FILE"}};
const Call kGtkLaunch{"gtk-launch", {"editor.desktop", "$FILE"}};

const std::vector<Stub> kAllPrograms = {
    {"xdg-open"},  {"xdg-mime", 0, "editor.desktop;other.desktop\n"},
    {"gio"},       {"gtk-launch"},
    {"dbus-send"}, {"gdbus"}};

std::vector<Stub> without(std::vector<Stub> stubs, const std::vector<std::string>& names) {
  std::erase_if(stubs, [&](const Stub& s) {
    return std::find(names.begin(), names.end(), s.name) != names.end();
  });
  return stubs;
}

std::vector<Stub> with(std::vector<Stub> stubs, const Stub& replacement) {
  for (auto& s : stubs)
    if (s.name == replacement.name) s = replacement;
  return stubs;
}

struct OpenFileCase {
  const char* name;
  std::string file;
  mode_t mode;  // a folder when S_IFDIR is set
  std::vector<Stub> stubs;
  std::string desktop_file;  // under the applications folder; empty for none
  std::vector<Call> expected;
};

void PrintTo(const OpenFileCase& c, std::ostream* os) { *os << c.name; }

class OpenFile : public ::testing::TestWithParam<OpenFileCase> {};

TEST_P(OpenFile, StartsTheExpectedPrograms) {
  const OpenFileCase& c = GetParam();
  StubPrograms stubs;
  for (const auto& s : c.stubs) stubs.add(s.name, s.code, s.out);
  Paths paths{stubs.files() + "/" + c.file, stubs.files(), ""};
  if (c.mode & S_IFDIR) {
    ASSERT_EQ(::mkdir(paths.file.c_str(), c.mode & 07777), 0);
  } else {
    stubs.make_file(c.file, c.mode);
  }
  if (!c.desktop_file.empty()) paths.desktop = stubs.make_desktop_file(c.desktop_file);

  SystemLauncher(run_inline).open_file(paths.file);
  EXPECT_EQ(stubs.calls(), expand(c.expected, paths));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OpenFile,
    ::testing::Values(
        OpenFileCase{"notes_txt", "notes.txt", 0644, kAllPrograms, "editor.desktop", {kOpenFile}},
        OpenFileCase{"makefile", "Makefile", 0644, kAllPrograms, "editor.desktop", {kOpenFile}},
        OpenFileCase{"bashrc", ".bashrc", 0644, kAllPrograms, "editor.desktop", {kOpenFile}},
        OpenFileCase{"blanks_and_quotes_are_one_argument",
                     "it's a \"quoted\" name; $(x).txt",
                     0644,
                     kAllPrograms,
                     "editor.desktop",
                     {kOpenFile}},
        // A script type opens in the default text/plain application, never
        // through xdg-open, whose handler for it might run it.
        OpenFileCase{"bat_opens_in_editor",
                     "Setup.BAT",
                     0644,
                     kAllPrograms,
                     "editor.desktop",
                     {kXdgMime, kGioLaunch}},
        OpenFileCase{"executable_opens_in_editor",
                     "build",
                     0755,
                     kAllPrograms,
                     "editor.desktop",
                     {kXdgMime, kGioLaunch}},
        OpenFileCase{"executable_bit_for_others_only",
                     "notes.txt",
                     0641,
                     kAllPrograms,
                     "editor.desktop",
                     {kXdgMime, kGioLaunch}},
        OpenFileCase{"folder_with_execute_bits_opens",
                     "tools",
                     S_IFDIR | 0755,
                     kAllPrograms,
                     "editor.desktop",
                     {kOpenFile}},
        // A "-" in a desktop id may stand for a subfolder of the applications folder.
        OpenFileCase{"desktop_entry_in_subfolder",
                     "deploy.sh",
                     0644,
                     with(kAllPrograms, {"xdg-mime", 0, "kde4-kate.desktop\n"}),
                     "kde4/kate.desktop",
                     {kXdgMime, kGioLaunch}},
        OpenFileCase{"gtk_launch_without_gio",
                     "deploy.sh",
                     0644,
                     without(kAllPrograms, {"gio"}),
                     "editor.desktop",
                     {kXdgMime, kGtkLaunch}},
        OpenFileCase{"gtk_launch_when_gio_fails",
                     "deploy.sh",
                     0644,
                     with(kAllPrograms, {"gio", 4}),
                     "editor.desktop",
                     {kXdgMime, kGioLaunch, kGtkLaunch}},
        OpenFileCase{"gtk_launch_without_desktop_file",
                     "deploy.sh",
                     0644,
                     kAllPrograms,
                     "",
                     {kXdgMime, kGtkLaunch}},
        // No editor can be started: the file's folder is shown instead.
        OpenFileCase{"no_launcher_shows_folder",
                     "deploy.sh",
                     0644,
                     without(kAllPrograms, {"gio", "gtk-launch"}),
                     "editor.desktop",
                     {kXdgMime, kDbusSend}},
        OpenFileCase{"no_default_editor_shows_folder",
                     "deploy.sh",
                     0644,
                     with(kAllPrograms, {"xdg-mime", 0, ""}),
                     "editor.desktop",
                     {kXdgMime, kDbusSend}},
        // An id that would read as an option is not passed on.
        OpenFileCase{"option_like_id_is_ignored",
                     "deploy.sh",
                     0644,
                     with(kAllPrograms, {"xdg-mime", 0, "--help\n"}),
                     "",
                     {kXdgMime, kDbusSend}},
        // Even with nothing else left, xdg-open only ever gets the folder.
        OpenFileCase{"no_xdg_mime_and_no_file_manager",
                     "deploy.sh",
                     0755,
                     without(with(kAllPrograms, {"dbus-send", 1}), {"xdg-mime"}),
                     "editor.desktop",
                     {kDbusSend, kOpenFolder}}),
    [](const auto& info) { return std::string(info.param.name); });

struct ShowCase {
  const char* name;
  std::vector<Stub> stubs;
  std::vector<Call> expected;
};

void PrintTo(const ShowCase& c, std::ostream* os) { *os << c.name; }

class ShowInFolder : public ::testing::TestWithParam<ShowCase> {};

TEST_P(ShowInFolder, AsksTheFileManagerOrOpensTheFolder) {
  const ShowCase& c = GetParam();
  StubPrograms stubs;
  for (const auto& s : c.stubs) stubs.add(s.name, s.code, s.out);
  // Commas, quotes and blanks would split or end the D-Bus tools' arguments
  // unless the URI encodes them.
  const std::string file = stubs.make_file("a, b's [1].txt");
  SystemLauncher(run_inline).show_in_folder(file);
  EXPECT_EQ(stubs.calls(), expand(c.expected, {file, stubs.files(), ""}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ShowInFolder,
    ::testing::Values(
        ShowCase{"dbus_send_answers", kAllPrograms, {kDbusSend}},
        // The call failed: no file manager answers on this bus, gdbus would fail too.
        ShowCase{"dbus_send_fails", with(kAllPrograms, {"dbus-send", 1}), {kDbusSend, kOpenFolder}},
        ShowCase{"gdbus_without_dbus_send", without(kAllPrograms, {"dbus-send"}), {kGdbus}},
        ShowCase{"gdbus_fails",
                 with(without(kAllPrograms, {"dbus-send"}), {"gdbus", 1}),
                 {kGdbus, kOpenFolder}},
        ShowCase{"no_dbus_tools", without(kAllPrograms, {"dbus-send", "gdbus"}), {kOpenFolder}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OpenAddress, OpensTheWebSiteWithXdgOpen) {
  StubPrograms stubs;
  stubs.add("xdg-open");
  SystemLauncher(run_inline).open_address(std::string(kProductWebSite));
  EXPECT_EQ(stubs.calls(), (std::vector<Call>{{"xdg-open", {"https://tolvan.dev"}}}));
}

TEST(OpenFile, RelativeNameLikeAnOptionArrivesAsAnAbsolutePath) {
  StubPrograms stubs;
  stubs.add("xdg-open");
  stubs.make_file("-rf");
  const auto cwd = std::filesystem::current_path();
  std::filesystem::current_path(stubs.files());
  SystemLauncher(run_inline).open_file("-rf");
  std::filesystem::current_path(cwd);
  EXPECT_EQ(stubs.calls(), (std::vector<Call>{{"xdg-open", {stubs.files() + "/-rf"}}}));
}

TEST(StartedProgram, GetsNullStdioNoOtherDescriptorsAndANewSession) {
  StubPrograms stubs;
  const std::string report = stubs.dir() + "/report";
  // The stub looks at its own descriptors before it redirects anything (the
  // shell keeps saved copies while a redirection is in force). Other than 0, 1
  // and 2 it may hold only its own script; a descriptor that is gone by the
  // time it is tested was the shell's own listing of the folder.
  stubs.add(
      "xdg-open", 0, "",
      "set -- /proc/$$/fd/*\n"
      "nulls=''; for n in 0 1 2; do [ /proc/$$/fd/$n -ef /dev/null ] && nulls=\"$nulls$n\"; "
      "done\n"
      "extra=''; for f in \"$@\"; do n=${f##*/}; case $n in 0|1|2) continue;; esac; "
      "[ -e \"$f\" ] || continue; [ \"$f\" -ef \"$0\" ] || extra=\"$extra $n\"; done\n"
      "read -r stat < /proc/$$/stat; set -- $stat\n"
      "printf 'nulls=%s\\nextra=%s\\nsession=%s\\n' \"$nulls\" \"$extra\" \"$(($$ - $6))\" > " +
          test::sh_quote(report));
  // A descriptor that another part of the program opened without close-on-exec.
  const std::string marker = stubs.dir() + "/leak-marker";
  const int leaked = ::open(marker.c_str(), O_CREAT | O_WRONLY, 0644);
  ASSERT_GE(leaked, 3);
  SystemLauncher(run_inline).open_address("https://example.org/");
  ::close(leaked);

  std::stringstream text;
  text << std::ifstream(report).rdbuf();
  // Session id equal to the process id: the program leads its own session.
  EXPECT_EQ(text.str(), "nulls=012\nextra=\nsession=0\n");
}

// The process ids of this process's children that still exist, zombies included.
std::vector<pid_t> children() {
  std::vector<pid_t> out;
  for (const testing::ProcessInfo& p : testing::all_processes())
    if (p.parent == ::getpid()) out.push_back(p.pid);
  return out;
}

TEST(StartedProgram, IsNotWaitedForAndLeavesNoZombie) {
  StubPrograms stubs;
  stubs.add("xdg-open", 0, "", "/bin/sleep 0.5");
  // The real detached launch thread, with word of its end, so that the test
  // knows when the launch is over.
  auto done = std::make_shared<std::promise<void>>();
  auto finished = done->get_future();
  SystemLauncher launcher([done](std::function<void()> launch) {
    start_launch_thread([done, launch = std::move(launch)] {
      launch();
      done->set_value();
    });
  });
  const auto before = std::chrono::steady_clock::now();
  launcher.open_address("https://example.org/");
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(500));

  ASSERT_EQ(stubs.wait_for_calls(1).size(), 1u);
  EXPECT_FALSE(children().empty()) << "the program is still running";
  // Once it has ended it must have been reaped, not left as a zombie of ours.
  ASSERT_EQ(finished.wait_for(std::chrono::seconds(5)), std::future_status::ready);
  EXPECT_TRUE(children().empty());
}

}  // namespace
}  // namespace tolvan
