#pragma once
// A fresh folder under the system's temporary folder for one test, removed with
// everything in it when the test is done.
#include <filesystem>
#include <string>

namespace tolvan::testing {

class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  ScratchDir(ScratchDir&& other) noexcept;
  ScratchDir& operator=(ScratchDir&&) = delete;

  // Resolved (no symbolic links), so that paths a program prints about the
  // folder compare equal to ones made from this.
  const std::filesystem::path& path() const { return path_; }
  // The path as text, for command lines and string concatenation.
  std::string str() const { return path_.string(); }

 private:
  std::filesystem::path path_;
};

}  // namespace tolvan::testing
