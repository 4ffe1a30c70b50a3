#pragma once
// The application's events: the one message other threads send the UI thread.
//   thread_message.h  ThreadMessage, the event-loop proxy and channel, and the sink
//                     that carries git's events in as ThreadMessage::Git
#include "app/events/thread_message.h"
