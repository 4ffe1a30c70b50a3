#pragma once
// Which repository a folder belongs to, asked when a folder is opened as a tab.
// git answers on a worker thread: a hung network file system or a slow git
// wrapper costs that thread time, never the window.
#include <chrono>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "platform/path.h"

namespace tolvan {

// How long git may take to name a folder's repository before it is killed and
// the window says kGitTookTooLong.
inline constexpr std::chrono::milliseconds kTopLevelTimeLimit{10000};

// The repository's top folder containing a folder, or none outside any work tree
// (and when git cannot be run or crashed: the refresh of the folder opened as
// given says so). Fails with kGitTookTooLong when git did not answer in time.
using TopLevel = std::expected<std::optional<std::string>, std::string>;

// One lookup asked for by the window; `id` comes back with the answer, so the
// window can tell the answers of two opens apart.
struct TopLevelRequest {
  std::string folder;
  std::uint64_t id = 0;

  friend bool operator==(const TopLevelRequest&, const TopLevelRequest&) = default;
};

// Runs "rev-parse --show-toplevel" in `folder` within `time_limit`, and reads
// its answer in `style`.
TopLevel find_toplevel(std::string_view folder, PathStyle style = kHostPathStyle,
                       std::chrono::milliseconds time_limit = kTopLevelTimeLimit);

}  // namespace tolvan
