#pragma once
// The whole-file reads and writes behind the document's load and save, in the
// document's terms. Failures are values.
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace tolvan {

enum class ReadStatus {
  Ok,
  Missing,     // no file at the path
  Unreadable,  // something is there but could not be read (no access, a folder, I/O error)
};

struct ReadResult {
  ReadStatus status = ReadStatus::Missing;
  std::string bytes;
};

// Reads a regular file (a link counts as what it points to). A FIFO, device or
// folder is Unreadable and is never opened in a way that could block.
ReadResult read_whole_file(const std::filesystem::path& path);

// Creates the file's parent folder and every missing folder above it, then
// replaces the file whole (replace_file): a failed write leaves the old file as
// it was. The first error is returned (empty on success).
std::error_code write_whole_file(const std::filesystem::path& path, std::string_view bytes);

}  // namespace tolvan
