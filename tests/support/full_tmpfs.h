#pragma once
// A small tmpfs mounted on a test's own folder, to be filled up so that writes
// fail with "No space left on device" as on a full disk. Mounting needs root
// (or a mount namespace); where it is not allowed the test skips.
#include <gtest/gtest.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace tolvan::testing {

class SmallTmpfs {
 public:
  // Mounts a tmpfs of `kib` KiB on `folder` (created when missing).
  SmallTmpfs(const std::filesystem::path& folder, int kib) : folder_(folder) {
    std::filesystem::create_directories(folder_);
    const std::string options = "size=" + std::to_string(kib) + "k";
    if (::mount("tmpfs", folder_.c_str(), "tmpfs", 0, options.c_str()) != 0) {
      skip_reason_ = "cannot mount a tmpfs here (" + std::string(std::strerror(errno)) +
                     "); run as root to test writes on a full disk";
      return;
    }
    mounted_ = true;
  }
  ~SmallTmpfs() {
    if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
  }
  SmallTmpfs(const SmallTmpfs&) = delete;
  SmallTmpfs& operator=(const SmallTmpfs&) = delete;

  bool mounted() const { return mounted_; }
  const std::string& skip_reason() const { return skip_reason_; }

  // Fills what is left with one file, so the next byte written anywhere fails.
  void fill() {
    std::ofstream out(folder_ / ".filler", std::ios::binary);
    const std::vector<char> block(4096, 'f');
    while (out.write(block.data(), static_cast<std::streamsize>(block.size())) && out.flush()) {
    }
    // A partly written last block may leave a few bytes: fill them one at a time.
    out.clear();
    while (out.put('f') && out.flush()) {
    }
  }

 private:
  std::filesystem::path folder_;
  bool mounted_ = false;
  std::string skip_reason_;
};

}  // namespace tolvan::testing
