/*
 * Tests the system folder picker against stub zenity and kdialog programs from StubPrograms. Each
 * case sets which stubs exist, their exit code, output and an extra shell line, then checks the
 * outcome, the chosen folder and which programs ran, in order. The cases show zenity runs before
 * kdialog, and kdialog runs only when zenity fails or reports no display. One test runs the real
 * zenity with no display set, and another checks the start-folder arguments each program gets.
 */
#include "platform/launch/folder_picker.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/launch/stub_programs.h"

namespace tolvan {
namespace {

using test::Call;
using test::StubPrograms;

// One stub: its program name, exit code, standard output, and an optional shell line it also runs,
// used here to write GTK messages to standard error.
struct PickerStub {
  const char* program;
  int code;
  std::string out;
  std::string extra = "";
};

struct PickCase {
  const char* name;
  std::vector<PickerStub> stubs;
  FolderPickOutcome outcome;
  std::string folder;
  std::vector<std::string> asked;  // the programs run, in order
};

// Lets gtest show a failing case by its name instead of its raw bytes.
void PrintTo(const PickCase& c, std::ostream* os) { *os << c.name; }

class PickFolder : public ::testing::TestWithParam<PickCase> {};

TEST_P(PickFolder, ReportsTheChoiceCancelOrMissingPicker) {
  const PickCase& c = GetParam();
  StubPrograms stubs;
  for (const auto& s : c.stubs) stubs.add(s.program, s.code, s.out, s.extra);
  // No start folder is passed, so only the stubs' exit codes and output decide the result.
  const FolderPick pick = SystemFolderPicker().pick_folder(std::nullopt);
  EXPECT_EQ(pick.outcome, c.outcome);
  EXPECT_EQ(pick.folder, c.folder);
  std::vector<std::string> asked;
  // Only program names are compared here; their arguments are checked in
  // OpensInTheStartFolderOnlyWhenItExists.
  for (const auto& call : stubs.calls()) asked.push_back(call.program);
  EXPECT_EQ(asked, c.asked);
}

// Each instance is named after its case, so case names may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, PickFolder,
    ::testing::Values(
        // Only the line feed goes: blanks at the end belong to the name.
        PickCase{"zenity_picks",
                 {{"zenity", 0, "/home/u/my repo \n"}, {"kdialog", 0, "/other\n"}},
                 FolderPickOutcome::Picked,
                 "/home/u/my repo ",
                 {"zenity"}},
        PickCase{"zenity_cancelled",
                 {{"zenity", 1, ""}, {"kdialog", 0, "/other\n"}},
                 FolderPickOutcome::Cancelled,
                 "",
                 {"zenity"}},
        PickCase{"kdialog_without_zenity",
                 {{"kdialog", 0, "/srv/repo\n"}},
                 FolderPickOutcome::Picked,
                 "/srv/repo",
                 {"kdialog"}},
        PickCase{"kdialog_cancelled",
                 {{"kdialog", 1, ""}},
                 FolderPickOutcome::Cancelled,
                 "",
                 {"kdialog"}},
        // zenity that cannot show its dialog (no display) hands over to kdialog.
        PickCase{"zenity_fails_kdialog_picks",
                 {{"zenity", 255, ""}, {"kdialog", 0, "/srv/repo\n"}},
                 FolderPickOutcome::Picked,
                 "/srv/repo",
                 {"zenity", "kdialog"}},
        // A cancel is quiet; GTK says so when there is no display to show on.
        PickCase{
            "zenity_cancel_with_gtk_noise",
            {{"zenity", 1, "", "printf 'Gtk-Message: mapped without a transient parent\\n' >&2"}},
            FolderPickOutcome::Cancelled,
            "",
            {"zenity"}},
        PickCase{"zenity_without_display",
                 {{"zenity", 1, "", "printf 'Gtk-WARNING **: cannot open display: \\n' >&2"},
                  {"kdialog", 0, "/srv/repo\n"}},
                 FolderPickOutcome::Picked,
                 "/srv/repo",
                 {"zenity", "kdialog"}},
        PickCase{"zenity_fails_without_kdialog",
                 {{"zenity", 255, ""}},
                 FolderPickOutcome::NoPicker,
                 "",
                 {"zenity"}},
        PickCase{"neither_program", {}, FolderPickOutcome::NoPicker, "", {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The real zenity, where it is installed, exits with its cancel code when it has
// no display; the user must then hear that there is no picker.
TEST(PickFolder, RealZenityWithoutDisplayIsNoPicker) {
  if (!std::filesystem::exists("/usr/bin/zenity")) GTEST_SKIP() << "zenity is not installed";
  StubPrograms stubs;
  // The real binary is linked in among the stubs, and no kdialog stub is added.
  std::filesystem::create_symlink("/usr/bin/zenity", stubs.dir() + "/bin/zenity");
  // Both display variables are unset, so zenity has nowhere to show its dialog.
  test::ScopedEnv no_x("DISPLAY", nullptr), no_wayland("WAYLAND_DISPLAY", nullptr);
  EXPECT_EQ(SystemFolderPicker().pick_folder(std::nullopt).outcome, FolderPickOutcome::NoPicker);
}

TEST(PickFolder, OpensInTheStartFolderOnlyWhenItExists) {
  StubPrograms stubs;
  // Neither stub picks anything (zenity fails, kdialog cancels), so every run calls both and logs
  // the arguments of each.
  stubs.add("zenity", 255);
  stubs.add("kdialog", 1);
  const std::string start = stubs.files();
  // A relative name, even of an existing folder, could read as an option.
  std::filesystem::create_directory(stubs.dir() + "/-files");
  const auto cwd = std::filesystem::current_path();
  // From inside stubs.dir(), "-files" names the folder just made, so its case shows that an
  // existing name is still dropped.
  std::filesystem::current_path(stubs.dir());
  struct Case {
    std::optional<std::string> start;
    std::vector<Call> calls;
  };
  // An existing start gives zenity "--filename=<start>/", and "<start>/" gives the same single
  // slash, while kdialog gets the start as written. A missing folder, the option-like name or none
  // gives neither program a start argument.
  const Case cases[] = {
      {start,
       {{"zenity", {"--file-selection", "--directory", "--filename=" + start + "/"}},
        {"kdialog", {"--getexistingdirectory", start}}}},
      {start + "/",
       {{"zenity", {"--file-selection", "--directory", "--filename=" + start + "/"}},
        {"kdialog", {"--getexistingdirectory", start + "/"}}}},
      {start + "/missing",
       {{"zenity", {"--file-selection", "--directory"}}, {"kdialog", {"--getexistingdirectory"}}}},
      {"-files",
       {{"zenity", {"--file-selection", "--directory"}}, {"kdialog", {"--getexistingdirectory"}}}},
      {std::nullopt,
       {{"zenity", {"--file-selection", "--directory"}}, {"kdialog", {"--getexistingdirectory"}}}},
  };
  for (const auto& c : cases) {
    // Clearing the log makes calls() hold only this run's two calls.
    std::filesystem::remove(stubs.log_path());
    SystemFolderPicker().pick_folder(c.start);
    EXPECT_EQ(stubs.calls(), c.calls) << c.start.value_or("(none)");
  }
  // Restores the working directory so later tests resolve relative paths as before.
  std::filesystem::current_path(cwd);
}

}  // namespace
}  // namespace tolvan
