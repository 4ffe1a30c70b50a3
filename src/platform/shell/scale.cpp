/*
 * Derives the window scale factor from an override text or from the X resource database's Xft.dpi
 * line, in that order, and falls back to 1. scale_from_settings works only on the texts it is
 * given, so tests can feed it fixed input. system_scale_factor supplies the environment variable
 * and the resource text read over a short-lived X connection.
 */
#include "platform/shell/scale.h"

#include <dlfcn.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

namespace tolvan {
namespace {

// Accepts only a whole field that, after blanks and a trailing carriage return are trimmed, parses
// as a finite number above 0: " 1.5 " gives 1.5, while "1.5x", "0" and "inf" give none.
std::optional<double> positive_number(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
    text.remove_suffix(1);
  double value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (!std::isfinite(value) || value <= 0) return std::nullopt;
  return value;
}

// The resource database text of the display SDL uses. libX11 is already loaded
// by SDL; it is looked up at run time so the program does not link X11 itself.
std::optional<std::string> x_resources() {
  // libX11 is opened and closed again on each call, and the display connection is closed before
  // the library is.
  void* lib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
  if (!lib) return std::nullopt;
  using Open = void* (*)(const char*);
  using Close = int (*)(void*);
  using Resources = char* (*)(void*);
  auto open = reinterpret_cast<Open>(dlsym(lib, "XOpenDisplay"));
  auto close = reinterpret_cast<Close>(dlsym(lib, "XCloseDisplay"));
  auto resources = reinterpret_cast<Resources>(dlsym(lib, "XResourceManagerString"));
  std::optional<std::string> text;
  if (open && close && resources) {
    if (void* display = open(nullptr)) {
      // The resource text belongs to the display, so it is copied before the display is closed.
      if (const char* s = resources(display)) text = std::string(s);
      close(display);
    }
  }
  dlclose(lib);
  return text;
}

}  // namespace

double scale_from_settings(std::optional<std::string_view> resources,
                           std::optional<std::string_view> override_value) {
  if (override_value) {
    if (std::optional<double> v = positive_number(*override_value)) return *v;
  }
  if (resources) {
    std::string_view rest = *resources;
    while (!rest.empty()) {
      std::size_t end = rest.find('\n');
      std::string_view line = rest.substr(0, end);
      rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
      constexpr std::string_view kName = "Xft.dpi:";
      // Only lines starting exactly with "Xft.dpi:" count, and the first whose value parses wins:
      // "Xft.dpi: 144" gives 144 / 96 = 1.5.
      if (line.substr(0, kName.size()) != kName) continue;
      if (std::optional<double> dpi = positive_number(line.substr(kName.size())))
        return *dpi / 96.0;
    }
  }
  return 1.0;
}

double system_scale_factor() {
  const char* env = std::getenv("TOLVAN_SCALE");
  std::optional<std::string_view> override_value;
  if (env) override_value = env;
  // An override other than 1 returns without opening an X connection; otherwise the resources are
  // read, and a valid override still takes precedence there.
  if (override_value && scale_from_settings(std::nullopt, override_value) != 1.0)
    return scale_from_settings(std::nullopt, override_value);
  std::optional<std::string> res = x_resources();
  std::optional<std::string_view> view;
  if (res) view = *res;
  return scale_from_settings(view, override_value);
}

}  // namespace tolvan
