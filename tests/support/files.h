#pragma once
// Whole files as a test writes its fixtures and reads what the code under test
// wrote: plain streams, not the program's own file functions, so a fault there
// cannot hide itself.
#include <filesystem>
#include <string>
#include <string_view>

namespace tolvan::testing {

// The whole content, byte for byte; empty when the file cannot be read.
std::string read_file(const std::filesystem::path& path);

// Replaces the file's content with `bytes`, making the folders on the way.
void write_file(const std::filesystem::path& path, std::string_view bytes);

}  // namespace tolvan::testing
