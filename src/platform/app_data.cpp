#include "platform/app_data.h"

#include <cstdlib>

namespace tolvan {
namespace {

std::optional<std::filesystem::path> absolute_env(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return std::nullopt;
  std::filesystem::path path(value);
  // A relative XDG or HOME value would make the file's place depend on the
  // current folder, which is often a repository; the XDG rules say to ignore it.
  if (!path.is_absolute()) return std::nullopt;
  return path;
}

}  // namespace

std::optional<std::filesystem::path> roaming_app_data_dir() {
#ifdef _WIN32
  return absolute_env("APPDATA");
#else
  if (auto xdg = absolute_env("XDG_CONFIG_HOME")) return xdg;
  if (auto home = absolute_env("HOME")) return *home / ".config";
  return std::nullopt;
#endif
}

std::optional<std::filesystem::path> tolvan_data_dir() {
  auto base = roaming_app_data_dir();
  if (!base) return std::nullopt;
  return *base / "tolvan";
}

}  // namespace tolvan
