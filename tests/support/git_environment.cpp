/*
 * Builds the list of changes once, as a function-local static, and returns it by reference, so
 * every caller sees the same vector.
 */
#include "support/git_environment.h"

namespace tolvan::testing {

const std::vector<EnvChange>& git_test_environment() {
  // GIT_CONFIG_COUNT tells git how many numbered KEY/VALUE pairs to read, so it must match the
  // pairs 0 and 1 below. An entry of std::nullopt unsets its variable.
  static const std::vector<EnvChange> kChanges = {
      {"GIT_CONFIG_NOSYSTEM", "1"},
      {"GIT_CONFIG_GLOBAL", "/dev/null"},
      {"GIT_AUTHOR_NAME", "Test Author"},
      {"GIT_AUTHOR_EMAIL", "author@example.com"},
      {"GIT_COMMITTER_NAME", "Test Committer"},
      {"GIT_COMMITTER_EMAIL", "committer@example.com"},
      {"GIT_AUTHOR_DATE", "2024-01-01T00:00:00Z"},
      {"GIT_COMMITTER_DATE", "2024-01-01T00:00:00Z"},
      // Local submodules are cloned over the file protocol, off by default.
      {"GIT_CONFIG_COUNT", "2"},
      {"GIT_CONFIG_KEY_0", "protocol.file.allow"},
      {"GIT_CONFIG_VALUE_0", "always"},
      {"GIT_CONFIG_KEY_1", "init.defaultBranch"},
      {"GIT_CONFIG_VALUE_1", "main"},
      {"GIT_DIR", std::nullopt},
      {"GIT_WORK_TREE", std::nullopt},
      {"GIT_INDEX_FILE", std::nullopt},
  };
  return kChanges;
}

}  // namespace tolvan::testing
