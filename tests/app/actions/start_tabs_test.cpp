// The tabs a start opens, on a window state without App: restored tabs keep their
// identity by the window's path style.
#include "app/actions/start_tabs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/session/session.h"
#include "app/window_harness.h"
#include "platform/path.h"

namespace tolvan {
namespace {

// Restored tabs are told apart by the same folder key as every other tab, in the
// window's path style: Linux keeps letter case, Windows folds it; neither
// counts a trailing slash.
TEST(StartTabs, RestoredTabsAreToldApartByThePathStyle) {
  testing::ScratchDir root;
  const std::string upper = root.str() + "/Repo", lower = root.str() + "/repo";
  std::filesystem::create_directories(upper);
  std::filesystem::create_directories(lower);
  struct Case {
    const char* name;
    PathStyle style;
    std::vector<std::string> stored;
    std::size_t active;
    std::vector<std::string> tabs;
    std::size_t active_after;
  };
  const Case cases[] = {
      {"Linux: case kept", PathStyle::Posix, {upper, lower}, 1, {upper, lower}, 1},
      {"Linux: trailing slash", PathStyle::Posix, {upper, upper + "/"}, 1, {upper}, 0},
      {"Windows: case folded", PathStyle::Windows, {upper, lower}, 1, {upper}, 0},
      {"Windows: trailing slash", PathStyle::Windows, {lower + "/", upper}, 1, {lower + "/"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::WindowHarness h;
    h.w.path_style = c.style;
    Session s;
    s.tabs = c.stored;
    s.active_tab = c.active;
    restore_tabs(h.w, s);
    EXPECT_EQ(h.tab_folders(), c.tabs);
    EXPECT_EQ(h.w.active_tab, c.active_after);
  }
}

}  // namespace
}  // namespace tolvan
