#pragma once
// Whole files that the program keeps (init.lua, session.json): read only when
// they are regular files, replaced whole or not at all, and when they last
// changed.
//
// A configuration folder can hold anything under those names: a FIFO would
// block a plain open forever, a link to a device would be read until memory
// runs out, and writing in place truncates first, so a full disk leaves a
// fragment. Reading therefore opens without blocking and checks what it got;
// writing goes to a temporary file in the same folder that is renamed over the
// old file only once it is complete.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace tolvan {

// Errors of their own, beside the system's.
enum class WholeFileError {
  NotRegular = 1,  // something other than a regular file is there
  TooLarge,        // the file is longer than the caller accepts
};
const std::error_category& whole_file_category();
std::error_code make_error_code(WholeFileError e);

enum class FileReadStatus {
  Ok,
  Missing,     // nothing at the path (a dangling link too, when links are followed)
  NotRegular,  // a folder, FIFO, device, socket, or a link to one
  TooLarge,    // more than max_bytes
  Failed,      // no access, or an I/O error
};

struct FileRead {
  FileReadStatus status = FileReadStatus::Missing;
  std::string bytes;       // the whole content when Ok
  std::uint64_t size = 0;  // when TooLarge: its size, or max_bytes + 1 when it grew while read
};

// What a read does with a symbolic link at the path.
enum class Symlinks {
  Follow,  // read what it points to: a user may keep the program's files elsewhere
  Refuse,  // NotRegular: a file in a repository may point anywhere, even at a device
};

// Reads the file at `path` when it is a regular file of at most `max_bytes`.
FileRead read_regular_file(const std::filesystem::path& path,
                           std::size_t max_bytes = std::numeric_limits<std::size_t>::max(),
                           Symlinks links = Symlinks::Follow);

// Replaces the file at `path` with `bytes`: written to a new file in the same
// folder, flushed to disk and renamed over the old one, which keeps its
// permission bits (a new file gets the usual ones under the umask). A symbolic
// link is written through to the regular file it points to, so a file kept
// elsewhere stays where the user put it. Refused (NotRegular) when something
// other than a regular file is there or the link leads nowhere. The folder
// must exist. On any error the old file is untouched; the first error is
// returned (empty on success). There is no Windows form of it yet.
std::error_code replace_file(const std::filesystem::path& path, std::string_view bytes);

// Creates the file at `path` holding `bytes`, only when nothing is there: a
// file that exists, even a dangling link, is left as it is and gives
// std::errc::file_exists. A write that fails part-way removes the file again,
// so no fragment passes for a whole file. The folder must exist. The first
// error is returned (empty on success).
std::error_code create_new_file(const std::filesystem::path& path, std::string_view bytes);

// The file's last-write time, following a symbolic link; none when its metadata
// cannot be read for any reason (missing, no access, a file where a folder
// should be). Watchers compare it to notice a change made by another program.
std::optional<std::filesystem::file_time_type> modification_time(const std::filesystem::path& path);

}  // namespace tolvan

template <>
struct std::is_error_code_enum<tolvan::WholeFileError> : std::true_type {};
