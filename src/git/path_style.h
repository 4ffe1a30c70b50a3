#pragma once
// Which platform's path rules a path function follows. Both forms are testable on
// any host; callers normally use the default, the host's own.

namespace tolvan {

enum class PathStyle { Windows, Posix };

#ifdef _WIN32
inline constexpr PathStyle kHostPathStyle = PathStyle::Windows;
#else
inline constexpr PathStyle kHostPathStyle = PathStyle::Posix;
#endif

}  // namespace tolvan
