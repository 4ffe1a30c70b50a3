#pragma once
// What the first instance runs: the event loop with the application, and the
// listener thread that turns hand-offs into UserEvent::OpenFolder.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/events/user_event.h"
#include "main/instance.h"
#include "platform/shell/event_loop.h"

namespace tolvan {

// Builds the application for the loop from the channel and the start folder.
using MakeApplication = std::function<std::unique_ptr<ApplicationHandler>(
    UserEventChannel channel, std::optional<std::string> start_folder)>;

// Creates the event loop (waiting for events), starts the detached listener with
// a clone of the proxy (none without a listener), builds the application and
// runs it until the loop ends; the status is then the application's exit code.
// Failing to create the loop or the thread ends with a diagnostic and status 1.
int run_first_instance(UniqueFd listener, std::optional<std::string> start_folder,
                       const MakeApplication& make_application);

}  // namespace tolvan
