// session.json's text as the start reads it.
//
// Invariants: reading never throws; a session that reads is written in a form
// that reads back as the same session (less the older keys "window" and "dir",
// which are read but never written), and writing that again gives the same
// bytes, so a file the program wrote never loses a field at the next start.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>

#include "app/session/session.h"
#include "fuzz_check.h"

namespace {

using namespace tolvan;
using fuzz::check;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::expected<Session, std::string> read =
      fuzz::no_throw("parse_session", [&] { return parse_session(fuzz::as_text(data, size)); });
  if (!read) return 0;

  const std::string written =
      fuzz::no_throw("format_session", [&] { return format_session(*read); });
  const std::expected<Session, std::string> again = parse_session(written);
  check(again.has_value(), "the written form of a session reads back");

  Session expected = *read;
  expected.window.reset();
  expected.dir.reset();
  check(*again == expected, "the written form reads back as the same session");
  check(format_session(*again) == written, "writing a session read back gives the same bytes");
  return 0;
}
