#include "platform/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#ifdef _WIN32
#include <io.h>

#include <fstream>
#else
#include <unistd.h>
#endif

#include <atomic>
#include <cerrno>

#include "platform/fd.h"

namespace tolvan {
namespace {

namespace fs = std::filesystem;

class WholeFileCategory final : public std::error_category {
 public:
  const char* name() const noexcept override { return "whole file"; }
  std::string message(int value) const override {
    switch (static_cast<WholeFileError>(value)) {
      case WholeFileError::NotRegular:
        return "not a regular file";
      case WholeFileError::TooLarge:
        return "the file is too large";
    }
    return "unknown error";
  }
};

// Creates a file only when nothing is at the path (a dangling link counts as
// something), so nothing already there is ever written into. 0666 under the
// umask: the mode a file created the ordinary way gets. Empty, with errno,
// when that fails.
UniqueFd create_exclusive(const fs::path& path) {
#ifdef _WIN32
  return UniqueFd(::_wopen(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                           _S_IREAD | _S_IWRITE));
#else
  return UniqueFd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666));
#endif
}

#ifndef _WIN32
// The file a write must replace: the path itself, or for a symbolic link the
// file it leads to. NotRegular when that is something else or nothing.
std::error_code write_target(const fs::path& path, fs::path& target, bool& exists) {
  struct stat link {};
  if (::lstat(path.c_str(), &link) != 0) {
    if (errno != ENOENT) return errno_code();
    target = path;
    exists = false;
    return {};
  }
  target = path;
  if (S_ISLNK(link.st_mode)) {
    std::error_code ec;
    target = fs::canonical(path, ec);
    if (ec) return WholeFileError::NotRegular;  // dangling, a loop, or unreadable
  }
  struct stat st {};
  if (::stat(target.c_str(), &st) != 0) return errno_code();
  if (!S_ISREG(st.st_mode)) return WholeFileError::NotRegular;
  exists = true;
  return {};
}
#endif

}  // namespace

const std::error_category& whole_file_category() {
  // Never destroyed: files are read and written on detached threads too (init.lua's
  // load), which may still name it while the program's exit runs the destructors
  // of statics.
  static const WholeFileCategory* const kCategory = new WholeFileCategory;
  return *kCategory;
}

std::error_code make_error_code(WholeFileError e) {
  return {static_cast<int>(e), whole_file_category()};
}

#ifdef _WIN32

FileRead read_regular_file(const fs::path& path, std::size_t max_bytes, Symlinks links) {
  std::error_code ec;
  const fs::file_status st =
      links == Symlinks::Follow ? fs::status(path, ec) : fs::symlink_status(path, ec);
  if (st.type() == fs::file_type::not_found) return {FileReadStatus::Missing, {}};
  if (ec) return {FileReadStatus::Failed, {}};
  if (!fs::is_regular_file(st)) return {FileReadStatus::NotRegular, {}};
  const std::uintmax_t size = fs::file_size(path, ec);
  if (ec) return {FileReadStatus::Failed, {}};
  if (size > max_bytes) return {FileReadStatus::TooLarge, {}, size};
  std::ifstream in(path, std::ios::binary);
  if (!in) return {FileReadStatus::Failed, {}};
  std::string bytes(static_cast<std::size_t>(size), '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(size));
  if (in.gcount() != static_cast<std::streamsize>(size)) return {FileReadStatus::Failed, {}};
  return {FileReadStatus::Ok, std::move(bytes)};
}

#else

FileRead read_regular_file(const fs::path& path, std::size_t max_bytes, Symlinks links) {
  const bool follow = links == Symlinks::Follow;
  // Looked at before opening: opening some devices does something by itself.
  struct stat before {};
  if ((follow ? ::stat(path.c_str(), &before) : ::lstat(path.c_str(), &before)) != 0) {
    return {errno == ENOENT || errno == ENOTDIR ? FileReadStatus::Missing : FileReadStatus::Failed,
            {}};
  }
  if (!S_ISREG(before.st_mode)) return {FileReadStatus::NotRegular, {}};
  // Without blocking, in case it was swapped for a FIFO since; a link put there
  // since is not followed when links are refused.
  const UniqueFd file(::open(
      path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | (follow ? 0 : O_NOFOLLOW)));
  if (!file) {
    if (errno == ELOOP && !follow) return {FileReadStatus::NotRegular, {}};
    return {errno == ENOENT ? FileReadStatus::Missing : FileReadStatus::Failed, {}};
  }
  // The type is checked on the open descriptor, so a file swapped after the
  // open is not read.
  struct stat st {};
  if (::fstat(file.get(), &st) != 0) return {FileReadStatus::Failed, {}};
  if (!S_ISREG(st.st_mode)) return {FileReadStatus::NotRegular, {}};
  if (st.st_size > 0 && static_cast<unsigned long long>(st.st_size) > max_bytes)
    return {FileReadStatus::TooLarge, {}, static_cast<std::uint64_t>(st.st_size)};

  FileRead result{FileReadStatus::Ok, {}};
  if (st.st_size > 0) result.bytes.reserve(static_cast<std::size_t>(st.st_size));
  // The file may have grown since it was measured: still at most max_bytes.
  if (const std::error_code ec = read_all(file.get(), result.bytes, max_bytes)) {
    if (ec != std::errc::file_too_large) return {FileReadStatus::Failed, {}};
    return {FileReadStatus::TooLarge, {}, std::uint64_t{max_bytes} + 1};
  }
  return result;
}

#endif

std::error_code create_new_file(const fs::path& path, std::string_view bytes) {
  UniqueFd file = create_exclusive(path);
  if (!file) return errno_code();
  std::error_code error = write_all(file.get(), bytes);
  const std::error_code closed = file.close();
  if (!error) error = closed;
  if (error) {
    // The file is ours and incomplete; left behind it would pass for a whole one.
    std::error_code ignored;
    fs::remove(path, ignored);
  }
  return error;
}

std::optional<fs::file_time_type> modification_time(const fs::path& path) {
  std::error_code ec;
  const fs::file_time_type time = fs::last_write_time(path, ec);
  if (ec) return std::nullopt;
  return time;
}

#ifndef _WIN32

std::error_code replace_file(const fs::path& path, std::string_view bytes) {
  fs::path target;
  bool exists = false;
  if (std::error_code ec = write_target(path, target, exists)) return ec;

  fs::path folder = target.parent_path();
  if (folder.empty()) folder = ".";
  // A name of our own in the same folder, so the rename stays on one file system.
  static std::atomic<unsigned> counter{0};
  fs::path temp;
  UniqueFd out;
  for (int attempt = 0; !out; ++attempt) {
    temp = folder / ("." + target.filename().string() + "." + std::to_string(::getpid()) + "." +
                     std::to_string(counter++) + ".tmp");
    out = create_exclusive(temp);
    if (!out && (errno != EEXIST || attempt > 100)) return errno_code();
  }
  auto fail = [&](std::error_code ec) {
    out.reset();
    ::unlink(temp.c_str());
    return ec;
  };
  if (std::error_code written = write_all(out.get(), bytes)) return fail(written);
  if (exists) {
    struct stat st {};
    if (::stat(target.c_str(), &st) == 0) ::fchmod(out.get(), st.st_mode & 07777);
  }
  // On disk before the rename, or a crash could leave an empty file behind a
  // completed rename.
  if (::fsync(out.get()) != 0) return fail(errno_code());
  if (std::error_code closed = out.close()) return fail(closed);
  if (::rename(temp.c_str(), target.c_str()) != 0) return fail(errno_code());
  return {};
}

#else

// tolvan is not built for Windows yet: a replacement there must be as whole as
// the rename above (a temporary file flushed, then MoveFileEx over the old one)
// before a file is written through it. Until then nothing is written.
std::error_code replace_file(const fs::path&, std::string_view) {
  return std::make_error_code(std::errc::function_not_supported);
}

#endif

}  // namespace tolvan
