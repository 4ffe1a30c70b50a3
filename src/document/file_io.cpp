/*
 * Turns the platform's regular-file read into the document's read statuses, and writes a file
 * whole after creating any missing parent folders.
 */
#include "document/file_io.h"

#include <utility>

#include "platform/whole_file.h"

namespace tolvan {

ReadResult read_whole_file(const std::filesystem::path& path) {
  FileRead read = read_regular_file(path);
  switch (read.status) {
    case FileReadStatus::Ok:
      return {ReadStatus::Ok, std::move(read.bytes)};
    case FileReadStatus::Missing:
      return {ReadStatus::Missing, {}};
    // Any platform status other than Ok or Missing becomes Unreadable, with no bytes.
    default:
      return {ReadStatus::Unreadable, {}};
  }
}

std::error_code write_whole_file(const std::filesystem::path& path, std::string_view bytes) {
  std::error_code ec;
  const std::filesystem::path parent = path.parent_path();
  // A bare file name has an empty parent, so there is nothing to create.
  if (!parent.empty()) {
    std::filesystem::create_directories(parent, ec);
    if (ec) return ec;
  }
  return replace_file(path, bytes);
}

}  // namespace tolvan
