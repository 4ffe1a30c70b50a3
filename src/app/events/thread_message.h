#pragma once
// The only message from other threads to the UI thread, and the handle they post
// it through. Its senders are the program's own threads (the single-instance
// listener, the update check, the init.lua watcher and init.lua's loads, or
// their starters when they get no thread) and
// git's workers, whose GitEvents come in wrapped; App drains them on every wake.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "git/git_event.h"
#include "platform/event_channel.h"

namespace tolvan {

struct ThreadMessage {
  // A folder handed over by a second instance; none only brings the window up.
  struct OpenFolder {
    std::optional<std::string> folder;
    friend bool operator==(const OpenFolder&, const OpenFolder&) = default;
  };
  struct Git {
    GitEvent event;
    friend bool operator==(const Git&, const Git&) = default;
  };
  // The newer version's text from the update check.
  struct UpdateAvailable {
    std::string version;
    friend bool operator==(const UpdateAvailable&, const UpdateAvailable&) = default;
  };
  // init.lua changed on disk.
  struct ConfigChanged {
    friend bool operator==(const ConfigChanged&, const ConfigChanged&) = default;
  };
  // A load of init.lua started while running has ended (config/config_reloads.h):
  // its number.
  struct ConfigLoaded {
    std::uint64_t load = 0;
    friend bool operator==(const ConfigLoaded&, const ConfigLoaded&) = default;
  };

  // Work the window goes on without (the update check, the init.lua watcher)
  // got no thread: what the status line tells of it.
  struct NoThread {
    std::string message;
    friend bool operator==(const NoThread&, const NoThread&) = default;
  };

  std::variant<OpenFolder, Git, UpdateAvailable, ConfigChanged, ConfigLoaded, NoThread> value;

  friend bool operator==(const ThreadMessage&, const ThreadMessage&) = default;
};

// The loop's channel of ThreadMessages: the application drains it on every wake and
// hands clones of its sender (the EventLoopProxy) to the threads that post.
using ThreadMessageChannel = std::shared_ptr<EventChannel<ThreadMessage>>;

// What posting threads carry: copyable, usable from any thread; post returns false
// once the event loop has ended, and the thread then stops quietly.
using EventLoopProxy = EventSender<ThreadMessage>;

// The sink git's workers are given: each GitEvent reaches the loop as
// ThreadMessage::Git, and a post fails as the proxy's does.
inline GitEventSink git_event_sink(EventLoopProxy proxy) {
  return GitEventSink([proxy = std::move(proxy)](GitEvent event) {
    return proxy.post(ThreadMessage{ThreadMessage::Git{std::move(event)}});
  });
}

}  // namespace tolvan
