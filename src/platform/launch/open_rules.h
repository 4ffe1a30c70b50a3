#pragma once
// Which files "Open file" must never hand to the system's default program, and
// the small text rules the launcher needs (file URIs, the product's address).
#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace tolvan {

// The product web site: what "Take me there" opens, and named in the default init.lua.
inline constexpr std::string_view kProductWebSite = "https://tolvan.dev";

// File types that would run code when opened with their default program (scripts,
// installers, shortcuts, registry files). Such a file opens in a text editor.
inline constexpr std::array<std::string_view, 26> kScriptExtensions = {
    "js",  "py",  "pl",  "rb",  "sh",  "exe", "com", "bat", "cmd", "ps1", "vbs", "vbe", "jse",
    "wsf", "wsh", "hta", "msi", "msc", "scr", "cpl", "reg", "lnk", "jar", "pyw", "lua", "psm1"};

// The extension of a file name (one path component): the part after its last
// ".". A name without "." and a name whose only "." is its first character
// (".bashrc") have none; a name ending in "." has an empty one.
std::optional<std::string_view> file_extension(std::string_view file_name);

// Whether the name's extension, with ASCII letters lowercased, is one of
// kScriptExtensions (compared whole: "ps1x" is not "ps1").
bool has_script_extension(std::string_view file_name);

// A file:// URI for an absolute POSIX path. Every byte other than ASCII letters,
// digits, "-", ".", "_", "~" and "/" is percent-encoded, so the URI holds no
// comma, quote or blank that a D-Bus command-line tool would split or parse.
std::string file_uri(std::string_view absolute_path);

}  // namespace tolvan
