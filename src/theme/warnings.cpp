#include "theme/warnings.h"

#include <cstdio>
#include <utility>

namespace tolvan {
namespace {

WarningSink& current_sink() {
  static WarningSink sink;
  return sink;
}

}  // namespace

void write_warning(std::string_view line) {
  if (const auto& sink = current_sink()) {
    sink(line);
    return;
  }
  // Standard error is unbuffered, so one fwrite is one write of the whole line.
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

WarningSink set_warning_sink(WarningSink sink) {
  return std::exchange(current_sink(), std::move(sink));
}

CapturedWarnings::CapturedWarnings()
    : previous_(set_warning_sink([this](std::string_view line) { lines_.emplace_back(line); })) {}

CapturedWarnings::~CapturedWarnings() { set_warning_sink(std::move(previous_)); }

std::string CapturedWarnings::text() const {
  std::string all;
  for (const auto& line : lines_) all += line;
  return all;
}

}  // namespace tolvan
