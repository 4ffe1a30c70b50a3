#include "platform/launch/open_rules.h"

#include <algorithm>

namespace tolvan {

std::optional<std::string_view> file_extension(std::string_view file_name) {
  const auto dot = file_name.rfind('.');
  // dot == 0 is a hidden name such as ".bashrc"; "notes." still yields an extension, the empty
  // one, because substr at the size is allowed.
  if (dot == std::string_view::npos || dot == 0) return std::nullopt;
  return file_name.substr(dot + 1);
}

bool has_script_extension(std::string_view file_name) {
  const auto ext = file_extension(file_name);
  if (!ext) return false;
  std::string lower(*ext);
  // Only ASCII letters: a locale's case mapping must not turn another letter
  // into one of the listed extensions.
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return std::find(kScriptExtensions.begin(), kScriptExtensions.end(), lower) !=
         kScriptExtensions.end();
}

std::string file_uri(std::string_view absolute_path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string uri = "file://";
  for (const char ch : absolute_path) {
    const auto c = static_cast<unsigned char>(ch);
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '-' || c == '.' || c == '_' || c == '~' || c == '/';
    if (plain) {
      uri += ch;
    } else {
      uri += '%';
      // High nibble first, then low: a blank (0x20) becomes "%20" and a comma "%2C".
      uri += kHex[c >> 4];
      uri += kHex[c & 0xF];
    }
  }
  return uri;
}

}  // namespace tolvan
