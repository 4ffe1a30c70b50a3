#pragma once
// This test process's hung git children: the hanging git wrapper (make_hanging_git)
// execs sleep, so they show as "sleep" processes whose parent is this process.
#include <dirent.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace tolvan::testing {

inline std::vector<pid_t> hung_children() {
  std::vector<pid_t> found;
  DIR* proc = ::opendir("/proc");
  if (!proc) return found;
  while (const dirent* e = ::readdir(proc)) {
    const pid_t pid = static_cast<pid_t>(std::atoi(e->d_name));
    if (pid <= 0) continue;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    // pid (comm) state ppid ...; comm may hold blanks, so read after the last ')'.
    const auto close = line.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(line.substr(close + 2));
    char state = 0;
    pid_t ppid = 0;
    rest >> state >> ppid;
    if (ppid == ::getpid() && state != 'Z' && line.find("(sleep)") != std::string::npos)
      found.push_back(pid);
  }
  ::closedir(proc);
  return found;
}

// Waits until `n` hung gits run, then a little longer to see that no more come.
inline std::vector<pid_t> settle_at(std::size_t n) {
  using std::chrono::milliseconds;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (hung_children().size() < n && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(milliseconds(20));
  std::this_thread::sleep_for(milliseconds(500));
  return hung_children();
}

}  // namespace tolvan::testing
