/*
 * Checks that write_warning goes to standard error except while a CapturedWarnings is alive, and
 * that captures nest: an inner one takes warnings until it ends, then the outer one receives them
 * again.
 */
#include "theme/warnings.h"

#include <gtest/gtest.h>

#include <string>

namespace tolvan {
namespace {

TEST(Warnings, GoToStandardErrorUnlessCaptured) {
  ::testing::internal::CaptureStderr();
  write_warning("tolvan: first\n");
  {
    CapturedWarnings outer;
    write_warning("tolvan: second\n");
    {
      CapturedWarnings inner;  // nested captures restore the outer one
      write_warning("tolvan: third\n");
      EXPECT_EQ(inner.text(), "tolvan: third\n");
    }
    write_warning("tolvan: fourth\n");
    EXPECT_EQ(outer.lines(), (std::vector<std::string>{"tolvan: second\n", "tolvan: fourth\n"}));
  }
  write_warning("tolvan: fifth\n");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "tolvan: first\ntolvan: fifth\n");
}

}  // namespace
}  // namespace tolvan
