// One hand-off over the single-instance port, both ends as the program runs
// them: the later start reads the holder's first bytes and sends its folder only
// after the greeting; the listener takes the bytes that came before the
// sender's half-close as the folder.
//
// Input: the first byte says how many of the following bytes the holder of the
// port sends first (up to the rest's length); the bytes after those are the
// folder the start sends.
//
// Invariants: reading never throws; the sender takes the holder's bytes for the
// greeting only when they are exactly the greeting, and a reply once wrong stays
// wrong however much more comes; the folder received is the bytes sent, all of
// them, or refused; and it is refused only when it cannot name a folder (empty,
// relative, or holding a NUL byte, past which the system would not read it).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "main/instance.h"

namespace {

using namespace tolvan;
using fuzz::check;

// The sender's reading of the holder's bytes, one more byte at a time, never
// past the greeting's length (as hand_off_folder reads): whether it greeted.
bool greeted(std::string_view reply) {
  bool wrong = false;
  for (std::size_t n = 0; n <= std::min(reply.size(), kHandOffGreeting.size()); ++n) {
    const std::string_view seen = reply.substr(0, n);
    const ReplyMatch m =
        fuzz::no_throw("match_reply", [&] { return match_reply(seen, kHandOffGreeting); });
    check(!wrong || m == ReplyMatch::Wrong, "a wrong reply stays wrong");
    wrong = m == ReplyMatch::Wrong;
    check((m == ReplyMatch::Complete) == (seen == kHandOffGreeting),
          "only the greeting itself completes it");
    check((m == ReplyMatch::Partial) ==
              (seen.size() < kHandOffGreeting.size() && kHandOffGreeting.starts_with(seen)),
          "a reply is partial exactly while it begins the greeting");
    if (m == ReplyMatch::Complete) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view rest = fuzz::as_text(data + 1, size - 1);
  const std::size_t reply_size = std::min<std::size_t>(data[0], rest.size());
  const std::string_view reply = rest.substr(0, reply_size);
  const std::string_view sent = rest.substr(reply_size);

  if (!greeted(reply)) return 0;  // nothing is sent to a holder that did not greet

  const std::optional<std::string> folder =
      fuzz::no_throw("folder_from_hand_off", [&] { return folder_from_hand_off(sent); });
  if (folder) check(*folder == sent, "the folder received is the bytes sent");
  const bool names_a_folder =
      !sent.empty() && sent.front() == '/' && sent.find('\0') == std::string_view::npos;
  check(folder.has_value() == names_a_folder,
        "a folder is refused only when its bytes cannot name one");
  return 0;
}
