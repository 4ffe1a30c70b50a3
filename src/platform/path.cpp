/*
 * Turns folder and file paths into texts and comparison keys; each function works alone on its
 * input, and those taking a PathStyle branch on it so either platform's rules run on any host.
 */
#include "platform/path.h"

#include "platform/unicode.h"

namespace tolvan {
namespace {

bool is_separator(char c, PathStyle style) {
  return c == '/' || (style == PathStyle::Windows && c == '\\');
}

}  // namespace

std::string normalize_path(std::string_view path, PathStyle style) {
  std::string key(path);
  if (style == PathStyle::Windows) {
    for (char& c : key) {
      if (c == '\\') c = '/';
    }
  }
  while (!key.empty() && key.back() == '/') key.pop_back();
  // Lower-casing comes after the slash rewrite and trim, so "C:\Repo\" becomes "C:/Repo" before
  // its lower-cased form.
  if (style == PathStyle::Windows) key = to_lower(key);
  return key;
}

std::string folder_name(std::string_view path) {
  const auto is_sep = [](char c) { return c == '/' || c == '\\'; };
  std::string_view rest = path;
  while (!rest.empty() && is_sep(rest.back())) rest.remove_suffix(1);
  const std::size_t cut = rest.find_last_of("/\\");
  const std::string_view name = cut == std::string_view::npos ? rest : rest.substr(cut + 1);
  // An empty name falls back to the whole input: "//" has nothing left after trimming and comes
  // back as "//", while "a/b//" gives "b".
  return std::string(name.empty() ? path : name);
}

std::string join_path(std::string_view folder, std::string_view relative, PathStyle style) {
  const char separator = style == PathStyle::Windows ? '\\' : '/';
  std::string path(folder);
  std::size_t start = 0;
  while (true) {
    const std::size_t end = relative.find('/', start);
    const std::string_view part = relative.substr(
        start, end == std::string_view::npos ? std::string_view::npos : end - start);
    // A separator goes in only where the text does not already end in one, so an empty folder gets
    // no leading separator and "a//b" joined to "x" under Posix gives "x/a/b".
    if (!path.empty() && !is_separator(path.back(), style)) path += separator;
    path += part;
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return path;
}

std::optional<std::string> folder_from_output(std::string_view out, PathStyle style) {
  if (style == PathStyle::Windows) {
    out = trim_white_space(out);
  } else if (!out.empty() && out.back() == '\n') {
    // Only one "\n" goes, so Posix output ending in "\r\n" keeps its "\r".
    out.remove_suffix(1);
  }
  std::string folder(out);
  // The system reads a path only up to a NUL byte: a folder text holding one
  // would name the folder before it.
  if (folder.empty() || folder.find('\0') != std::string::npos) return std::nullopt;
  if (style == PathStyle::Windows) {
    for (char& c : folder) {
      if (c == '/') c = '\\';
    }
  }
  return folder;
}

std::string path_text(const std::filesystem::path& path) {
#ifdef _WIN32
  const std::u8string u8 = path.u8string();
  // The char8_t units are copied byte for byte into a std::string for the lossy check.
  return utf8_lossy(std::string(u8.begin(), u8.end()));
#else
  return utf8_lossy(path.string());
#endif
}

std::string path_text_with_slashes(const std::filesystem::path& path) {
  std::string text = path_text(path);
#ifdef _WIN32
  for (char& c : text) {
    if (c == '\\') c = '/';
  }
#endif
  return text;
}

}  // namespace tolvan
