#include "main/first_instance.h"

#include <cstdio>
#include <system_error>
#include <thread>

#include "platform/process.h"
#include "platform/shell/sdl_event_loop.h"
#include "platform/trace.h"

namespace tolvan {

int run_first_instance(UniqueFd listener, std::optional<std::string> start_folder,
                       const MakeApplication& make_application) {
  std::string error;
  std::unique_ptr<SdlEventLoop> loop = SdlEventLoop::create(&error);
  if (!loop) {
    std::fprintf(stderr, "tolvan: cannot create the event loop: %s\n", error.c_str());
    return 1;
  }
  trace_mark("event_loop");
  loop->set_control_flow(ControlFlow::wait());
  UserEventChannel channel = loop->make_channel<UserEvent>();
  EventLoopProxy proxy(channel);
  // Without a listener (another program holds the port) the window runs alone.
  if (listener) {
    try {
      std::thread(
          listen_for_instances, std::move(listener),
          [proxy](std::optional<std::string> folder) {
            return proxy.post(UserEvent{UserEvent::OpenFolder{std::move(folder)}});
          },
          ListenerLimits{})
          .detach();
    } catch (const std::system_error&) {
      std::fputs("failed to spawn thread\n", stderr);
      return 1;
    }
  }
  std::unique_ptr<ApplicationHandler> app = make_application(channel, std::move(start_folder));
  loop->run(*app);
  // Queries still running (a hung git, say) die with their process groups, so
  // none outlives the window and no worker thread keeps waiting for one.
  cancel_running_processes();
  // The application's windows go before SDL does.
  app.reset();
  loop.reset();
  return 0;
}

namespace {

class PlaceholderApplication final : public ApplicationHandler {
 public:
  explicit PlaceholderApplication(UserEventChannel channel) : channel_(std::move(channel)) {}

  void resumed(ActiveEventLoop&) override {
    if (started_) return;
    started_ = true;
    std::fputs(
        "tolvan: the Git window is not built yet; this instance keeps the single-instance "
        "port until it is ended (Ctrl+C).\n",
        stdout);
    std::fflush(stdout);
  }

  void user_wake(ActiveEventLoop&) override {
    for (UserEvent& event : channel_->drain()) {
      auto* open = std::get_if<UserEvent::OpenFolder>(&event.value);
      if (!open) continue;
      std::printf("tolvan: a later start handed over %s\n",
                  open->folder ? open->folder->c_str() : "no folder");
      std::fflush(stdout);
    }
  }

  void window_event(ActiveEventLoop&, WindowId, const WindowEvent&) override {}

  void about_to_wait(ActiveEventLoop& loop) override { loop.set_control_flow(ControlFlow::wait()); }

 private:
  UserEventChannel channel_;
  bool started_ = false;
};

}  // namespace

std::unique_ptr<ApplicationHandler> make_placeholder_application(UserEventChannel channel,
                                                                 std::optional<std::string>) {
  return std::make_unique<PlaceholderApplication>(std::move(channel));
}

}  // namespace tolvan
