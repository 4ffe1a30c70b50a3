// The main of every test program: GoogleTest's, inside the git environment of
// the tests (git_environment.h), which is set before the first test starts any
// thread and put back after the last.
#include <gtest/gtest.h>

#include "support/git_environment.h"
#include "support/scoped_env.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  const tolvan::testing::ScopedEnv git(tolvan::testing::git_test_environment());
  return RUN_ALL_TESTS();
}
