#pragma once
// The environment every git of a test runs in, the fixtures' own and the code's
// under test: no system or global configuration (the machine's own must not
// change what a test sees), a fixed author and committer with fixed dates, local
// submodules allowed over the file protocol, "main" as the first branch, and none
// of the variables that would point git at another repository.
//
// A scratch repository passes the values to each git it runs. The code under
// test starts git with the test process's own environment, so every test program
// holds this environment for its whole run (test_main.cpp).
#include <vector>

#include "support/scoped_env.h"

namespace tolvan::testing {

// The changes to make; the variables that point git elsewhere are unset.
const std::vector<EnvChange>& git_test_environment();

}  // namespace tolvan::testing
