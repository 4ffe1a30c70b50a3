// The bytes a later start (or anything else that reaches the single-instance
// port) sent, as the listener turns them into the folder to open.
//
// Invariants: reading never throws; a folder taken is valid UTF-8, absolute,
// and made of the sender's own bytes (one unbroken stretch of them: only the
// framing may go, nothing is added or rewritten); a folder that is taken is
// taken again unchanged when it is sent on its own.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "main/instance.h"
#include "platform/unicode.h"

namespace {

using namespace tolvan;
using fuzz::check;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes = fuzz::as_text(data, size);
  const std::optional<std::string> folder =
      fuzz::no_throw("folder_from_hand_off", [&] { return folder_from_hand_off(bytes); });
  if (!folder) return 0;
  check(is_valid_utf8(*folder), "a folder taken is valid UTF-8");
  check(!folder->empty() && folder->front() == '/', "a folder taken is absolute");
  check(bytes.find(*folder) != std::string_view::npos, "a folder taken is the sender's bytes");
  check(folder_from_hand_off(*folder) == folder, "a folder taken is taken again unchanged");
  return 0;
}
