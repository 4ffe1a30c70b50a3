#pragma once
// The application's events: the one message other threads send the UI thread.
//   user_event.h  UserEvent, the event-loop proxy and channel, and the sink that
//                 carries git's events in as UserEvent::Git
#include "app/events/user_event.h"
