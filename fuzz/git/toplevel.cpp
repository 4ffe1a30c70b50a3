// git's answer to "rev-parse --show-toplevel" as opening a folder and every
// refresh read the repository's top folder from it, in both path styles.
//
// Invariants: reading never throws; a failed run names no folder; on POSIX the
// folder is git's output less exactly its one line end "\n" (blanks, "\r" and
// any other byte of the name kept), none when nothing is left; on Windows it is
// the output trimmed of white space with git's "/" turned into "\"; a folder
// never holds a NUL byte (the system would read it as the folder before it), nor
// a line feed that git's output did not hold inside the name.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "git/runner.h"
#include "platform/unicode.h"

namespace {

using namespace tolvan;
using fuzz::check;

std::optional<std::string> expected_folder(std::string_view out, PathStyle style) {
  std::string folder;
  if (style == PathStyle::Posix) {
    if (out.ends_with('\n')) out.remove_suffix(1);
    folder = out;
  } else {
    for (char c : trim_white_space(out)) folder += c == '/' ? '\\' : c;
  }
  if (folder.empty() || folder.find('\0') != std::string::npos) return std::nullopt;
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  const PathStyle style = in.ConsumeBool() ? PathStyle::Windows : PathStyle::Posix;
  const std::string out = in.ConsumeRemainingBytesAsString();

  check(!toplevel_from(GitResult::failure(true, "fatal: not a git repository"), style),
        "a refused run names no folder");
  const std::optional<std::string> folder = fuzz::no_throw(
      "toplevel_from", [&] { return toplevel_from(GitResult::success(out), style); });
  check(folder == expected_folder(out, style),
        "the folder is git's output less its line end (trimmed and with \"\\\" on Windows)");
  if (!folder) return 0;
  check(folder->find('\0') == std::string::npos, "a folder never holds a NUL byte");
  if (folder->find('\n') != std::string::npos) {
    const std::size_t inner = out.find('\n');
    check(inner != std::string::npos && inner + 1 < out.size(),
          "a folder holds a line feed only where git's output has one inside the name");
  }
  return 0;
}
