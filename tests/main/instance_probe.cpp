// A start of the program with the port taken from TOLVAN_PROBE_PORT, so tests
// never touch the real one. As the first instance it runs the program's loop
// with the placeholder application when TOLVAN_PROBE_LOOP is set, else it says
// "first" and ends.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "main/entry.h"
#include "main/first_instance.h"

int main(int argc, char** argv) {
  const char* port = std::getenv("TOLVAN_PROBE_PORT");
  if (!port) return 2;
  const bool loop = std::getenv("TOLVAN_PROBE_LOOP") != nullptr;
  return tolvan::run_program(argc, argv, static_cast<std::uint16_t>(std::stoi(port)),
                             [loop](tolvan::UniqueFd listener, std::optional<std::string> folder) {
                               if (loop)
                                 return tolvan::run_first_instance(
                                     std::move(listener), std::move(folder),
                                     tolvan::make_placeholder_application);
                               std::fputs("first\n", stdout);
                               return 0;
                             });
}
