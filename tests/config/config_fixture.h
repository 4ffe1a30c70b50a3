#pragma once
// A scratch folder standing for the "tolvan" configuration folder, with helpers
// to write init.lua and modules into it and load it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "config/load_config.h"
#include "scoped_env.h"
#include "theme/warnings.h"

namespace tolvan::testing {

class ConfigFolder {
 public:
  ConfigFolder() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "tolvan-config-XXXXXX").string();
    root_ = mkdtemp(tmpl.data());
    dir_ = root_ / "tolvan";
    std::filesystem::create_directories(dir_);
  }
  ~ConfigFolder() {
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  ConfigFolder(const ConfigFolder&) = delete;
  ConfigFolder& operator=(const ConfigFolder&) = delete;

  const std::filesystem::path& root() const { return root_; }
  const std::filesystem::path& dir() const { return dir_; }
  std::filesystem::path init_lua() const { return dir_ / "init.lua"; }

  // Writes `text` to `relative` under the configuration folder.
  void write(const std::filesystem::path& relative, const std::string& text) const {
    auto path = dir_ / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }

  ConfigLoad load(const std::string& init_text) const {
    write("init.lua", init_text);
    return load_config_file(init_lua());
  }

 private:
  std::filesystem::path root_;
  std::filesystem::path dir_;
};

inline bool starts_with(const std::string& s, const std::string& prefix) {
  return s.rfind(prefix, 0) == 0;
}

}  // namespace tolvan::testing
