/*
 * Sets environment variables for the life of a ScopedEnv and puts them back in its destructor.
 * Every constructor goes through change, which records the variable's earlier value, or its
 * absence, in saved_ before it writes. The destructor walks saved_ backwards, so a variable
 * changed twice ends at its value from before the first change.
 */
#include "support/scoped_env.h"

#include <stdlib.h>

namespace tolvan::testing {

ScopedEnv::ScopedEnv(std::string name, const char* value) {
  change(name, value ? std::optional<std::string>(value) : std::nullopt);
}

ScopedEnv::ScopedEnv(std::string name, const std::string& value) { change(name, value); }

ScopedEnv::ScopedEnv(const std::vector<EnvChange>& changes) {
  for (const auto& [name, value] : changes) change(name, value);
}

ScopedEnv::~ScopedEnv() {
  for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
    if (it->second)
      ::setenv(it->first.c_str(), it->second->c_str(), 1);
    else
      ::unsetenv(it->first.c_str());
  }
}

void ScopedEnv::change(const std::string& name, const std::optional<std::string>& value) {
  // The old value is copied into a string before setenv below runs, because setenv may invalidate
  // the pointer that getenv returned.
  const char* old = ::getenv(name.c_str());
  saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
  if (value)
    ::setenv(name.c_str(), value->c_str(), 1);
  else
    ::unsetenv(name.c_str());
}

}  // namespace tolvan::testing
