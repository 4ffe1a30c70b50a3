#pragma once
// Being told of changes to one file by the system instead of looking at it:
// inotify on the file's folder, so a file replaced by renaming another over it
// is seen as well as one written in place.
#include <expected>
#include <filesystem>
#include <functional>
#include <string>

namespace tolvan {

// Sleeps until the system reports something about the file at `path`, then
// calls `changed`: for a write that ends, a file renamed to or from its name,
// created or deleted; for a change of its metadata alone (as `touch` makes) only
// when the last-write time differs from the last one seen. While the folder is
// missing (or is not a folder) the nearest folder above it is watched until the
// folder appears. `ready` is called once the watch is armed and the starting
// point taken, so a change from then on is seen.
// Returns once `changed` answers false (the caller is done); an error text, at
// once or later, when the system cannot report changes (no inotify, no watch
// left, the notification lost): the caller looks at the file instead.
std::expected<void, std::string> watch_file_changes(const std::filesystem::path& path,
                                                    const std::function<bool()>& changed,
                                                    const std::function<void()>& ready = {});

}  // namespace tolvan
