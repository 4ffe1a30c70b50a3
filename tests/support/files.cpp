/*
 * Whole files through plain binary streams: reading collects every byte through stream iterators,
 * and writing creates missing parent folders, ignoring any error there, before truncating and
 * writing.
 */
#include "support/files.h"

#include <fstream>
#include <iterator>
#include <system_error>

namespace tolvan::testing {

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_file(const std::filesystem::path& path, std::string_view bytes) {
  std::error_code ec;
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace tolvan::testing
