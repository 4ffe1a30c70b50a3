#include "main/first_instance.h"

#include <chrono>
#include <cstdio>
#include <expected>
#include <memory>

#include "platform/process.h"
#include "platform/shell/sdl_event_loop.h"
#include "platform/thread_start.h"
#include "platform/trace.h"

namespace tolvan {

std::expected<void, std::string> start_listener(UniqueFd listener, ThreadMessageChannel channel) {
  // Shared, as the thread's body is copyable; the listener thread takes it over.
  auto held = std::make_shared<UniqueFd>(std::move(listener));
  EventLoopProxy proxy(std::move(channel));
  return spawn_detached([held, proxy] {
    trace_mark("listening");
    listen_for_instances(
        std::move(*held),
        [proxy](std::optional<std::string> folder) {
          return proxy.post(ThreadMessage{ThreadMessage::OpenFolder{std::move(folder)}});
        },
        ListenerLimits{});
  });
}

int run_first_instance(ThreadMessageChannel channel, std::optional<std::string> start_folder,
                       const MakeApplication& make_application) {
  std::expected<std::unique_ptr<SdlEventLoop>, std::string> created = SdlEventLoop::create();
  if (!created) {
    std::fprintf(stderr, "tolvan: cannot create the event loop: %s\n", created.error().c_str());
    return 1;
  }
  std::unique_ptr<SdlEventLoop> loop = std::move(*created);
  trace_mark("event_loop");
  loop->set_control_flow(ControlFlow::wait());
  loop->adopt_channel(channel);
  std::unique_ptr<ApplicationHandler> app = make_application(channel, std::move(start_folder));
  // The loop ends after the window's close has handed the session to its
  // writer; the application's end (app.reset() below) waits for that write.
  loop->run(*app);
  // Every git still running ends with its whole process group: a hung query, and
  // an operation with its hooks, which would otherwise finish (a commit landing)
  // after the window is gone. SIGTERM first, so git removes its lock files.
  const auto kill_at = std::chrono::steady_clock::now() + kStopGrace;
  terminate_running_processes();
  trace_mark("processes_stopping");
  const int status = app->exit_code();
  // The application's windows go before SDL does, and before the waits for the
  // session's last write and for the gits, so the window is gone at once.
  app.reset();
  loop.reset();
  // A group that ignores SIGTERM (a hook trapping it) gets SIGKILL when its time
  // is up; nobody would send it once this process has ended. Groups that end at
  // once, as git does, end the wait at once.
  kill_remaining_processes(kill_at);
  trace_mark("processes_ended");
  return status;
}

}  // namespace tolvan
