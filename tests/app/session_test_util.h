#pragma once
// Helpers shared by the session tests: a scratch folder and readable failure output.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>

#include "app/session/session.h"

namespace tolvan {

// gtest prints a Session as its written form plus the fields that form leaves out.
inline void PrintTo(const Session& s, std::ostream* os) {
  *os << format_session(s);
  if (s.window)
    *os << " window=" << s.window->x << "," << s.window->y << "," << s.window->w << ","
        << s.window->h;
  if (s.dir) *os << " dir=" << *s.dir;
}

namespace testing_session {

// A fresh folder under the system's temporary folder, removed with its contents.
class ScratchDir {
 public:
  ScratchDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "tolvan-session-XXXXXX").string();
    if (mkdtemp(tmpl.data()) != nullptr) path_ = tmpl;
  }
  ~ScratchDir() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

inline void write_text(const std::filesystem::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

inline std::string read_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace testing_session
}  // namespace tolvan
