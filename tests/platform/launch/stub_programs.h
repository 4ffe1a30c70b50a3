#pragma once
// Stub programs for the launcher and picker tests: a scratch folder whose bin/
// holds small shell scripts that log their name and arguments, print a given text
// and exit with a given code. While a StubPrograms lives, PATH is that bin/
// folder alone, so a program the test did not write is missing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "support/poll_until.h"
#include "support/scoped_env.h"
#include "support/scratch_dir.h"

namespace tolvan::test {

using testing::ScopedEnv;

// One logged run of a stub: its name and arguments.
struct Call {
  std::string program;
  std::vector<std::string> args;
  bool operator==(const Call&) const = default;
};

inline void PrintTo(const Call& c, std::ostream* os) {
  *os << c.program;
  for (const auto& a : c.args) *os << " [" << a << "]";
}

// Single-quotes a text for the stub scripts.
inline std::string sh_quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

class StubPrograms {
 public:
  StubPrograms()
      : dir_(scratch_.str()),
        path_("PATH", dir_ + "/bin"),
        data_home_("XDG_DATA_HOME", dir_ + "/share"),
        data_dirs_("XDG_DATA_DIRS", dir_ + "/no-system-share") {
    std::filesystem::create_directories(dir_ + "/bin");
    std::filesystem::create_directories(dir_ + "/share/applications");
    std::filesystem::create_directories(dir_ + "/files");
  }

  const std::string& dir() const { return dir_; }
  std::string files() const { return dir_ + "/files"; }
  std::string log_path() const { return dir_ + "/log"; }

  // A stub `name` that logs its call, prints `out`, runs `extra` (shell lines)
  // and exits with `code`. Only shell built-ins and absolute paths are used,
  // since PATH holds the stubs alone.
  void add(const std::string& name, int code = 0, const std::string& out = "",
           const std::string& extra = "") const {
    const std::string file = dir_ + "/bin/" + name;
    std::ofstream script(file);
    script << "#!/bin/sh\n"
           << "{ printf '%s' \"${0##*/}\"; for a in \"$@\"; do printf '\\037%s' \"$a\"; done; "
              "printf '\\036'; } >> "
           << sh_quote(log_path()) << "\n"
           << "printf '%s' " << sh_quote(out) << "\n"
           << extra << "\n"
           << "exit " << code << "\n";
    script.close();
    ::chmod(file.c_str(), 0755);
  }

  // A file under files/ with the given mode; returns its absolute path.
  std::string make_file(const std::string& name, mode_t mode = 0644) const {
    const std::string path = files() + "/" + name;
    std::ofstream(path) << "echo hello\n";
    ::chmod(path.c_str(), mode);
    return path;
  }

  // A desktop entry in the user's applications folder.
  std::string make_desktop_file(const std::string& relative) const {
    const std::string path = dir_ + "/share/applications/" + relative;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path) << "[Desktop Entry]\nType=Application\nName=Editor\nExec=editor %F\n";
    return path;
  }

  std::vector<Call> calls() const {
    std::ifstream in(log_path(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::vector<Call> out;
    std::string record;
    std::istringstream records(text.str());
    while (std::getline(records, record, '\036')) {
      Call call;
      std::istringstream fields(record);
      std::string field;
      bool first = true;
      while (std::getline(fields, field, '\037')) {
        if (first)
          call.program = field;
        else
          call.args.push_back(field);
        first = false;
      }
      out.push_back(call);
    }
    return out;
  }

  // Waits until at least `n` calls are logged (programs started on another
  // thread), at most five seconds.
  std::vector<Call> wait_for_calls(std::size_t n) const {
    std::vector<Call> got;
    testing::poll_until([&] { return (got = calls()).size() >= n; }, std::chrono::seconds(5),
                        std::chrono::milliseconds(10));
    return got;
  }

 private:
  testing::ScratchDir scratch_;
  std::string dir_;
  ScopedEnv path_, data_home_, data_dirs_;
};

}  // namespace tolvan::test
