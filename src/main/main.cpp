// Program entry. The Git window is not built yet: until it is, tolvan says so and exits.
#include <cstdio>

int main() {
  std::fputs("tolvan: the Git window is not built yet; this build has the libraries and tests only.\n",
             stdout);
  return 0;
}
