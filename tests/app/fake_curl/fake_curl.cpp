// A libcurl stand-in, found first on LD_LIBRARY_PATH by the program's update
// check: its set-up never ends (it writes the file TOLVAN_FAKE_CURL_MARK names
// once it runs) and reads what the library's unloading frees, as a TLS
// library's exit clean-up frees what its set-up uses. A program that runs the
// libraries' exit handlers while its update check is inside the set-up crashes.
#include <sched.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace {

std::atomic<int*> state{new int(1)};

__attribute__((destructor)) void unload() { delete state.exchange(nullptr); }

}  // namespace

extern "C" {

int curl_global_init(long) {
  if (const char* mark = std::getenv("TOLVAN_FAKE_CURL_MARK")) {
    if (std::FILE* f = std::fopen(mark, "w")) std::fclose(f);
  }
  // Reads without pause, as a set-up at work does: the unloading is seen at once.
  while (true) {
    volatile int read = *state.load();
    (void)read;
    ::sched_yield();
  }
}
void* curl_easy_init() { return nullptr; }
int curl_easy_setopt(void*, int, ...) { return 1; }
int curl_easy_perform(void*) { return 1; }
int curl_easy_getinfo(void*, int, ...) { return 1; }
void curl_easy_cleanup(void*) {}

}  // extern "C"
