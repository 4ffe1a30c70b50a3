// A start of the program with the port taken from TOLVAN_PROBE_PORT, so tests
// never touch the real one. As the first instance it runs the program's loop
// with the placeholder application when TOLVAN_PROBE_LOOP is set; with
// TOLVAN_PROBE_LISTEN_AFTER_MS it says "listening", waits that long before it
// accepts anything, then serves the first hand-off with the program's listener
// and prints what was handed over; else it says "first" (or, when another
// program holds the port, "first, without the listener") and ends.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "main/entry.h"
#include "main/first_instance.h"

int main(int argc, char** argv) {
  const char* port = std::getenv("TOLVAN_PROBE_PORT");
  if (!port) return 2;
  const bool loop = std::getenv("TOLVAN_PROBE_LOOP") != nullptr;
  const char* listen_after = std::getenv("TOLVAN_PROBE_LISTEN_AFTER_MS");
  return tolvan::run_program(
      argc, argv, static_cast<std::uint16_t>(std::stoi(port)),
      [loop, listen_after](tolvan::UniqueFd listener, std::optional<std::string> folder) {
        if (loop)
          return tolvan::run_first_instance(std::move(listener), std::move(folder),
                                            tolvan::make_placeholder_application);
        if (listen_after) {
          std::fputs("listening\n", stdout);
          std::fflush(stdout);
          std::this_thread::sleep_for(std::chrono::milliseconds(std::stoi(listen_after)));
          tolvan::listen_for_instances(std::move(listener), [](std::optional<std::string> f) {
            std::printf("handed over %s\n", f ? f->c_str() : "no folder");
            return false;
          });
          return 0;
        }
        std::fputs(listener ? "first\n" : "first, without the listener\n", stdout);
        return 0;
      });
}
