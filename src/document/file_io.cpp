#include "document/file_io.h"

#include <cerrno>
#include <cstdio>
#include <memory>

namespace tolvan {
namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

std::error_code last_errno(int fallback = EIO) {
  return {errno != 0 ? errno : fallback, std::generic_category()};
}

}  // namespace

std::optional<std::filesystem::file_time_type> file_mtime(const std::filesystem::path& path) {
  std::error_code ec;
  const auto time = std::filesystem::last_write_time(path, ec);
  if (ec) return std::nullopt;
  return time;
}

ReadResult read_whole_file(const std::filesystem::path& path) {
  std::error_code ec;
  const std::filesystem::file_status status = std::filesystem::status(path, ec);
  if (status.type() == std::filesystem::file_type::not_found) return {ReadStatus::Missing, {}};
  if (ec || status.type() == std::filesystem::file_type::directory) {
    return {ReadStatus::Unreadable, {}};
  }
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
  if (!file) {
    return {errno == ENOENT ? ReadStatus::Missing : ReadStatus::Unreadable, {}};
  }
  ReadResult result{ReadStatus::Ok, {}};
  char chunk[64 * 1024];
  while (true) {
    const std::size_t n = std::fread(chunk, 1, sizeof chunk, file.get());
    result.bytes.append(chunk, n);
    if (n < sizeof chunk) break;
  }
  if (std::ferror(file.get())) return {ReadStatus::Unreadable, {}};
  return result;
}

std::error_code write_whole_file(const std::filesystem::path& path, std::string_view bytes) {
  std::error_code ec;
  const std::filesystem::path parent = path.parent_path();
  if (!parent.empty()) {
    std::filesystem::create_directories(parent, ec);
    if (ec) return ec;
  }
  errno = 0;
  std::FILE* raw = std::fopen(path.c_str(), "wb");
  if (!raw) return last_errno();
  std::unique_ptr<std::FILE, FileCloser> file(raw);
  errno = 0;
  if (std::fwrite(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) {
    return last_errno();
  }
  // Closing flushes; a full disk often shows only here.
  errno = 0;
  if (std::fclose(file.release()) != 0) return last_errno();
  return {};
}

}  // namespace tolvan
