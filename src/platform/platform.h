#pragma once
// tolvan's platform layer: what the rest of the program needs from the operating
// system, behind small interfaces so the logic above stays testable.
//   event_channel.h  ordered mailbox from worker threads to the UI thread
//   app_data.h       the roaming application-data folder (init.lua, session.json)
#include "platform/app_data.h"
#include "platform/event_channel.h"
#include "platform/shell/shell.h"
#include "platform/process.h"
#include "platform/unicode.h"
