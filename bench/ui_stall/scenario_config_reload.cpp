// (c) init.lua changed on disk again and again while its load is stuck in one C
// call that no time limit can stop (a backtracking pattern). Each change writes
// a different text, as an editor's saves do, and posts what the file watcher
// posts; the pointer moves over the window meanwhile.
#include <cstdlib>
#include <fstream>
#include <string>

#include "ui_stall.h"

namespace tolvan::bench {
namespace {

using namespace std::chrono_literals;

std::filesystem::path init_lua;  // set by prepare in the scenario's process

void write_stuck_init_lua(int version) {
  std::ofstream out(init_lua, std::ios::binary | std::ios::trunc);
  out << "-- version " << version << "\n"
      << "string.find(string.rep(\"a\", 4000), "
         "\"a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*b\")\n"
      << "return {}\n";
}

const Registration kConfigReload{Scenario{
    "config-reload",
    "init.lua stuck in one C call, rewritten and reloaded 5 times; the pointer moves for 3 s",
    {},
    [](const std::filesystem::path& scratch) -> std::optional<std::string> {
      make_repository(scratch / "shown");
      const char* config_home = std::getenv("XDG_CONFIG_HOME");
      init_lua = std::filesystem::path(config_home ? config_home : (scratch / "config").c_str()) /
                 "tolvan" / "init.lua";
      std::filesystem::create_directories(init_lua.parent_path());
      write_stuck_init_lua(0);
      return (scratch / "shown").string();
    },
    [](Driver& d) {
      d.measure(true);
      d.every_frame(3s, [&](int i) {
        if (i % 30 == 0 && i / 30 < 5) {
          write_stuck_init_lua(1 + i / 30);
          d.post(ThreadMessage{ThreadMessage::ConfigChanged{}});
        }
        d.move_pointer(300 + i % 400, 300 + i % 100);
      });
    }}};

}  // namespace
}  // namespace tolvan::bench
