// Program entry: the first start runs the event loop with the Git window's
// application and keeps the single-instance port; a later start hands its folder
// over and ends.
#include <cstdio>
#include <memory>
#include <utility>

#include "app/app_handler.h"
#include "app/draw/git_window_gpu.h"
#include "app/early_refresh.h"
#include "config/pending_config.h"
#include "main/config_file.h"
#include "main/entry.h"
#include "main/first_instance.h"
#include "main/update_check.h"
#include "platform/process.h"
#include "platform/trace.h"

namespace {

std::unique_ptr<tolvan::ApplicationHandler> make_application(
    tolvan::ThreadMessageChannel channel, std::optional<std::string> start_folder,
    std::shared_ptr<tolvan::EarlyRefresh> early_refresh, tolvan::PendingConfig config) {
  tolvan::AppServices services;
  services.early_refresh = std::move(early_refresh);
  services.config = std::move(config);
  services.spawn_update_check = [](tolvan::EventLoopProxy proxy) {
    tolvan::spawn_update_check(std::move(proxy), tolvan::kCurrentVersion);
  };
  services.spawn_config_watcher = [](tolvan::EventLoopProxy proxy) {
    tolvan::spawn_config_watcher(std::move(proxy));
  };
  services.ensure_config = tolvan::ensure_default_config;
  services.create_gpu = [](tolvan::Window& window) {
    return tolvan::create_git_window_gpu(window);
  };
  return std::make_unique<tolvan::App>(std::move(channel), std::move(start_folder),
                                       std::move(services));
}

}  // namespace

int main(int argc, char** argv) {
  tolvan::trace_mark("main");
  const int status = tolvan::run_program(
      argc, argv, tolvan::kInstancePort,
      [](tolvan::UniqueFd listener, std::optional<std::string> folder) {
        // The listener greets from the moment the port is ours: a later start
        // during the wait for init.lua or the window's set-up is answered at
        // once, and its folder waits in the channel for the loop.
        auto channel = std::make_shared<tolvan::EventChannel<tolvan::ThreadMessage>>();
        if (listener) {
          if (auto started = tolvan::start_listener(std::move(listener), channel); !started) {
            std::fprintf(stderr, "%s\n", started.error().c_str());
            return 1;
          }
        }
        // git starts on the first refresh while SDL, the window and the fonts are
        // set up. init.lua is read once, for both, on a thread of its own, and
        // waited for at most 2 s from here.
        tolvan::PendingConfig config = tolvan::PendingConfig::start(tolvan::config_path());
        auto early = tolvan::EarlyRefresh::start(folder, config);
        // SDL is set up only once init.lua is done or given up on: a command it
        // runs (os.execute, io.popen) inherits every descriptor the program has
        // open while it starts, and SDL's start-up opens pipes that are not
        // closed on exec and reads them to their end (a session bus it
        // launches), so a command that runs on would hold the start until it
        // ends. After the wait, a load given up on starts no further command.
        config.wait();
        return tolvan::run_first_instance(
            std::move(channel), std::move(folder),
            [early, config = std::move(config)](tolvan::ThreadMessageChannel channel,
                                                std::optional<std::string> start_folder) {
              return make_application(std::move(channel), std::move(start_folder), early, config);
            });
      });
  // Its end is done: nothing of a library's exit handlers is needed, and they
  // could crash a thread still inside the library (platform/process.h).
  tolvan::end_program(status);
}
