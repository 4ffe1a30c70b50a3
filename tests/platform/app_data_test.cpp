/*
 * Checks tolvan_data_dir against XDG_CONFIG_HOME and HOME. An absolute XDG value gets "tolvan"
 * appended. An unset, empty or relative value falls back to HOME/.config/tolvan. A missing or
 * relative HOME gives no directory. Each case sets both variables through ScopedEnv for that
 * iteration only.
 */
#include "platform/app_data.h"
#include "support/scoped_env.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace tolvan {
namespace {

using testing::ScopedEnv;

TEST(AppData, FollowsXdgRules) {
  struct Case {
    const char* xdg;
    const char* home;
    std::optional<std::string> want;
  };
  const Case cases[] = {
      {"/x/conf", "/home/u", "/x/conf/tolvan"},
      {nullptr, "/home/u", "/home/u/.config/tolvan"},
      {"", "/home/u", "/home/u/.config/tolvan"},
      {"relative/conf", "/home/u", "/home/u/.config/tolvan"},
      {nullptr, nullptr, std::nullopt},
      {nullptr, "relative", std::nullopt},
  };
  for (const auto& c : cases) {
    ScopedEnv xdg("XDG_CONFIG_HOME", c.xdg);
    ScopedEnv home("HOME", c.home);
    auto got = tolvan_data_dir();
    SCOPED_TRACE(std::string("xdg=") + (c.xdg ? c.xdg : "unset") +
                 " home=" + (c.home ? c.home : "unset"));
    // Presence is compared first, so the path is read only when both sides hold one.
    ASSERT_EQ(got.has_value(), c.want.has_value());
    if (got) {
      EXPECT_EQ(got->string(), *c.want);
    }
  }
}

}  // namespace
}  // namespace tolvan
