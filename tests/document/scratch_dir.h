/*
 * Owns a uniquely named temporary folder and gives byte-exact helpers that write and read a whole
 * file.
 */
#pragma once
// A fresh folder under the system's temporary folder, removed with its content.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace tolvan::testing {

class ScratchDir {
 public:
  ScratchDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tolvan-doc-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, which needs the mutable buffer of the std::string; on
    // failure path_ keeps the unreplaced pattern.
    if (!mkdtemp(pattern.data())) ADD_FAILURE() << "mkdtemp failed";
    path_ = pattern;
  }
  ~ScratchDir() {
    std::error_code ec;
    // The error_code overload stops a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(path_, ec);
  }
  // Copying is deleted, since two copies would both remove the same folder.
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

inline void write_bytes(const std::filesystem::path& p, std::string_view bytes) {
  // trunc and binary mode leave the file holding exactly `bytes`, with no newline conversion.
  std::ofstream(p, std::ios::binary | std::ios::trunc).write(bytes.data(), bytes.size());
}

inline std::string read_bytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  // A file that cannot be opened reads as an empty string.
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace tolvan::testing
