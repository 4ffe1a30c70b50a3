#pragma once
// Windows only: UTF-8 to UTF-16 and the command-line quoting that
// CreateProcessW's children parse back into the same argument vector. Shared by
// the process runner, the launcher and the folder picker.
#ifdef _WIN32

#include <windows.h>

#include <string>

namespace tolvan::win {

inline std::wstring widen(const std::string& s) {
  if (s.empty()) return {};
  const int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  std::wstring w(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), w.data(), n);
  return w;
}

// Quotes one argument so that the C runtime's command-line parser gives it back
// unchanged (backslashes are literal except before a double quote).
inline void append_quoted(std::wstring& line, const std::wstring& arg) {
  if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
    line += arg;
    return;
  }
  line += L'"';
  std::size_t backslashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
    } else if (c == L'"') {
      line.append(backslashes * 2 + 1, L'\\');
      line += L'"';
      backslashes = 0;
    } else {
      line.append(backslashes, L'\\');
      line += c;
      backslashes = 0;
    }
  }
  line.append(backslashes * 2, L'\\');
  line += L'"';
}

}  // namespace tolvan::win

#endif
