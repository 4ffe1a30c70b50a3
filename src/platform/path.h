#pragma once
// Folder and file paths as texts, under one platform's rules or the other's.
// Functions whose result depends on those rules take a PathStyle that defaults
// to the host's, so both forms are tested on any host. Windows: "\" and "/"
// both separate, and case does not tell two folders apart. Posix: only "/"
// separates; every other byte of a name counts (case, "\", blanks and "\r" at
// its end), since a folder is named by its bytes.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tolvan {

enum class PathStyle { Windows, Posix };

#ifdef _WIN32
inline constexpr PathStyle kHostPathStyle = PathStyle::Windows;
#else
inline constexpr PathStyle kHostPathStyle = PathStyle::Posix;
#endif

// The key by which two folder texts are compared: equal keys are one folder.
// Windows: backslashes become slashes, trailing slashes go, and the text is
// lower-cased (full Unicode mapping). Posix: only trailing slashes go; case and
// backslashes are significant.
std::string normalize_path(std::string_view path, PathStyle style = kHostPathStyle);

// The last component of a folder path, for tab and window titles: trailing "/"
// and "\" are dropped, then everything up to the last "/" or "\". A path with no
// name left (empty, or separators only) is given back whole, so "/" stays "/".
std::string folder_name(std::string_view path);

// A path inside `folder` named as git names it (`relative`, "/" between its
// parts): each part joined with the style's separator ("\" or "/"), where the
// text before it does not already end in one.
std::string join_path(std::string_view folder, std::string_view relative,
                      PathStyle style = kHostPathStyle);

// The folder a program printed as its one line of output (git's
// "rev-parse --show-toplevel"); none when nothing is left or the text holds a
// NUL byte (no folder has one in its name). Posix: only the line
// end "\n" goes, since a folder's name may itself end in blanks or "\r", and
// trimming them would name another folder. Windows trims white space and turns
// the slashes git writes into backslashes.
std::optional<std::string> folder_from_output(std::string_view output,
                                              PathStyle style = kHostPathStyle);

// A path as UTF-8 text; code units that are not valid Unicode become U+FFFD.
std::string path_text(const std::filesystem::path& path);

// The same with "/" between names, as Lua and git write paths: only on Windows
// is a backslash a separator; in a POSIX name it is an ordinary character, and
// turning it into "/" would name another folder.
std::string path_text_with_slashes(const std::filesystem::path& path);

}  // namespace tolvan
