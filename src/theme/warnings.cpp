#include "theme/warnings.h"

#include <cstdio>
#include <utility>

namespace tolvan {
namespace {

WarningSink& current_sink() {
  static WarningSink sink;
  return sink;
}

thread_local ThreadWarnings* thread_collector = nullptr;

}  // namespace

void write_warning(std::string_view line) {
  // Checked first: a collecting thread never touches the shared sink.
  if (thread_collector != nullptr) {
    thread_collector->lines_.emplace_back(line);
    return;
  }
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

ThreadWarnings::ThreadWarnings() : previous_(std::exchange(thread_collector, this)) {}

ThreadWarnings::~ThreadWarnings() { thread_collector = previous_; }

std::string CapturedWarnings::text() const {
  std::string all;
  for (const auto& line : lines_) all += line;
  return all;
}

}  // namespace tolvan
