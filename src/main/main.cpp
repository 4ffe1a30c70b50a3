// Program entry. The Git window is not built yet: until it is, the first instance
// says so and ends.
#include <cstdio>

#include "main/entry.h"

int main(int argc, char** argv) {
  return tolvan::run_program(argc, argv, tolvan::kInstancePort,
                             [](tolvan::UniqueFd, std::optional<std::string>) {
                               std::fputs(
                                   "tolvan: the Git window is not built yet; this build has the "
                                   "libraries and tests only.\n",
                                   stdout);
                               return 0;
                             });
}
