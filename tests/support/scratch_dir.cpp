/*
 * Makes a uniquely named folder with mkdtemp, which fills in the XXXXXX in place, and removes the
 * whole tree on destruction. An empty path_ marks an object that owns nothing.
 */
#include "support/scratch_dir.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <system_error>
#include <utility>

namespace tolvan::testing {

ScratchDir::ScratchDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "tolvan-test-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    ADD_FAILURE() << "cannot make a scratch folder in " << std::filesystem::temp_directory_path();
    return;
  }
  std::error_code ec;
  path_ = std::filesystem::canonical(pattern, ec);
  // If the path cannot be resolved, the unresolved path is kept so the folder is still removed.
  if (ec) path_ = pattern;
}

ScratchDir::ScratchDir(ScratchDir&& other) noexcept : path_(std::exchange(other.path_, {})) {}

ScratchDir::~ScratchDir() {
  if (path_.empty()) return;  // moved from, or never made
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

}  // namespace tolvan::testing
