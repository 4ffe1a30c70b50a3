#pragma once
// What the first instance runs: the listener thread that turns hand-offs into
// ThreadMessage::OpenFolder, and the event loop with the application.
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/events/thread_message.h"
#include "main/instance.h"
#include "platform/shell/event_loop.h"

namespace tolvan {

// Builds the application for the loop from the channel and the start folder.
using MakeApplication = std::function<std::unique_ptr<ApplicationHandler>(
    ThreadMessageChannel channel, std::optional<std::string> start_folder)>;

// Starts the detached listener on `listener`, posting each hand-off to
// `channel`. It runs from the moment the port is bound, before init.lua and the
// window, so a later start is greeted at once: what it hands over waits in the
// channel until the loop runs. Fails when the thread cannot start.
std::expected<void, std::string> start_listener(UniqueFd listener, ThreadMessageChannel channel);

// Creates the event loop (waiting for events), makes `channel` wake it, builds
// the application and runs it until the loop ends; the status is then the
// application's exit code. Failing to create the loop ends with a diagnostic and
// status 1.
int run_first_instance(ThreadMessageChannel channel, std::optional<std::string> start_folder,
                       const MakeApplication& make_application);

}  // namespace tolvan
