// A start of the program with the port taken from TOLVAN_PROBE_PORT, so tests
// never touch the real one. As the first instance it runs the program's loop
// with a placeholder application (below) when TOLVAN_PROBE_LOOP is set; with
// TOLVAN_PROBE_LISTEN_AFTER_MS it says "listening", waits that long before it
// accepts anything, then serves hand-offs with the program's listener, printing
// what each handed over, until it is killed; else it says "first" (or, when another
// program holds the port, "first, without the listener") and ends.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <variant>

#include "main/entry.h"
#include "main/first_instance.h"

namespace tolvan {
namespace {

// The loop's application without the Git window, so the hand-off chain runs
// without a display's worth of window set-up: it opens nothing and reports on
// standard output what a later start handed over.
class PlaceholderApplication final : public ApplicationHandler {
 public:
  explicit PlaceholderApplication(ThreadMessageChannel channel) : channel_(std::move(channel)) {}

  void resumed(ActiveEventLoop&) override {
    if (started_) return;
    started_ = true;
    std::fputs(
        "probe: running without a window; this instance keeps the single-instance port "
        "until it is ended (Ctrl+C).\n",
        stdout);
    std::fflush(stdout);
  }

  void user_wake(ActiveEventLoop&) override {
    for (ThreadMessage& event : channel_->drain()) {
      auto* open = std::get_if<ThreadMessage::OpenFolder>(&event.value);
      if (!open) continue;
      std::printf("tolvan: a later start handed over %s\n",
                  open->folder ? open->folder->c_str() : "no folder");
      std::fflush(stdout);
    }
  }

  void window_event(ActiveEventLoop&, WindowId, const WindowEvent&) override {}

  void about_to_wait(ActiveEventLoop& loop) override { loop.set_control_flow(ControlFlow::wait()); }

 private:
  ThreadMessageChannel channel_;
  bool started_ = false;
};

std::unique_ptr<ApplicationHandler> make_placeholder_application(ThreadMessageChannel channel,
                                                                 std::optional<std::string>) {
  return std::make_unique<PlaceholderApplication>(std::move(channel));
}

}  // namespace
}  // namespace tolvan

int main(int argc, char** argv) {
  const char* port = std::getenv("TOLVAN_PROBE_PORT");
  if (!port) return 2;
  const bool loop = std::getenv("TOLVAN_PROBE_LOOP") != nullptr;
  const char* listen_after = std::getenv("TOLVAN_PROBE_LISTEN_AFTER_MS");
  return tolvan::run_program(
      argc, argv, static_cast<std::uint16_t>(std::stoi(port)),
      [loop, listen_after](tolvan::UniqueFd listener, std::optional<std::string> folder) {
        if (loop) {
          auto channel = std::make_shared<tolvan::EventChannel<tolvan::ThreadMessage>>();
          if (listener && !tolvan::start_listener(std::move(listener), channel)) return 1;
          return tolvan::run_first_instance(std::move(channel), std::move(folder),
                                            tolvan::make_placeholder_application);
        }
        if (listen_after) {
          std::fputs("listening\n", stdout);
          std::fflush(stdout);
          std::this_thread::sleep_for(std::chrono::milliseconds(std::stoi(listen_after)));
          // Serves until the test ends it: a listener that stopped at its first
          // post would never answer that hand-off.
          tolvan::listen_for_instances(std::move(listener), [](std::optional<std::string> f) {
            std::printf("handed over %s\n", f ? f->c_str() : "no folder");
            std::fflush(stdout);
            return true;
          });
          return 0;
        }
        std::fputs(listener ? "first\n" : "first, without the listener\n", stdout);
        return 0;
      });
}
