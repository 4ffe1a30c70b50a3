#pragma once
// Changes environment variables of the test process for one scope and puts them
// back as they were when the scope ends.
//
// Only for what the code under test reads from the process's own environment
// (PATH, XDG_CONFIG_HOME, TOLVAN_SCALE, ...): a child a test starts itself gets
// its variables passed to it instead (ProcessSpec::env). The environment is
// shared by every thread, so a test changes it before it starts any.
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tolvan::testing {

// A variable's new value; none unsets it.
using EnvChange = std::pair<std::string, std::optional<std::string>>;

class ScopedEnv {
 public:
  // One variable; a null `value` unsets it.
  ScopedEnv(std::string name, const char* value);
  ScopedEnv(std::string name, const std::string& value);
  // Several, changed in order and put back in the reverse order.
  explicit ScopedEnv(const std::vector<EnvChange>& changes);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  void change(const std::string& name, const std::optional<std::string>& value);
  std::vector<EnvChange> saved_;  // each variable's value before, in the order changed
};

}  // namespace tolvan::testing
