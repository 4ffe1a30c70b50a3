// A later start as the program makes it, with the port taken from
// TOLVAN_PROBE_PORT so tests never touch the real one. Should it ever bind the
// port itself it says "first" and ends.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "main/entry.h"

int main(int argc, char** argv) {
  const char* port = std::getenv("TOLVAN_PROBE_PORT");
  if (!port) return 2;
  return tolvan::run_program(argc, argv, static_cast<std::uint16_t>(std::stoi(port)),
                             [](tolvan::UniqueFd, std::optional<std::string>) {
                               std::fputs("first\n", stdout);
                               return 0;
                             });
}
