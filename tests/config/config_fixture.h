#pragma once
// A scratch folder standing for the "tolvan" configuration folder, with helpers
// to write init.lua and modules into it and load it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <optional>
#include <string>

#include "config/load_config.h"
#include "support/files.h"
#include "support/poll_until.h"
#include "support/scoped_env.h"
#include "support/scratch_dir.h"
#include "theme/warnings.h"

namespace tolvan::testing {

class ConfigFolder {
 public:
  ConfigFolder() : root_(scratch_.path()), dir_(root_ / "tolvan") {
    std::filesystem::create_directories(dir_);
  }

  const std::filesystem::path& root() const { return root_; }
  const std::filesystem::path& dir() const { return dir_; }
  std::filesystem::path init_lua() const { return dir_ / "init.lua"; }

  // Writes `text` to `relative` under the configuration folder.
  void write(const std::filesystem::path& relative, const std::string& text) const {
    write_file(dir_ / relative, text);
  }

  // A pipe `name` in the folder: init.lua's read of it (io.open(config_dir ..
  // '/pipe'):read('a')) waits until end_pipe, one C call that no time limit
  // stops.
  bool make_pipe(const std::string& name = "pipe") const {
    return ::mkfifo((dir_ / name).c_str(), 0600) == 0;
  }
  // Gives the reader waiting on the pipe the end of its stream: opens the pipe
  // for writing once a reader is there, and closes it. False when no reader came.
  bool end_pipe(const std::string& name = "pipe") const {
    return poll_until([&] {
      const int fd = ::open((dir_ / name).c_str(), O_WRONLY | O_NONBLOCK);
      if (fd < 0) return false;
      ::close(fd);
      return true;
    });
  }

  ConfigLoad load(const std::string& init_text) const {
    write("init.lua", init_text);
    return load_config_file(init_lua());
  }

 private:
  ScratchDir scratch_;
  std::filesystem::path root_;
  std::filesystem::path dir_;
};

inline bool starts_with(const std::string& s, const std::string& prefix) {
  return s.rfind(prefix, 0) == 0;
}

}  // namespace tolvan::testing
