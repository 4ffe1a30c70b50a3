#pragma once
// tolvan's platform layer: what the rest of the program needs from the operating
// system, behind small interfaces so the logic above stays testable.
//   event_channel.h  ordered mailbox from worker threads to the UI thread
//   app_data.h       the roaming application-data folder (init.lua, session.json)
//   fd.h             file descriptors: one owner that closes each once
//   file_watch.h     told by the system of changes to one file (inotify)
//   loopback_socket.h  TCP on 127.0.0.1: listening, connecting, reading without waiting,
//                    and who owns a connection's other end (/proc/net/tcp)
//   numeric.h        saturating float-to-integer conversion
//   path.h           folder keys, names and joins under Windows or POSIX rules, path texts
//   process.h        child processes with captured output, never through a shell
//   shared_library.h a shared library loaded at run time, closed by its owner
//   thread_start.h   detached worker threads, each with its policy for a thread that cannot start
//   trace.h          start-up timing marks, written only when TOLVAN_TRACE names a file
//   unicode.h        lossy UTF-8, character boundaries, white-space trimming, counting by
//                    characters, lower-casing, and escape_for_display, the one escaping of
//                    every text shown from outside
//   whole_file.h     reading regular files only, replacing or creating files whole, and
//                    their last-write times
//   shell/shell.h    the window shell: event loop, windows, input events, clipboard
//   launch/launch.h  starting the user's programs, and the folder picker
#include "platform/app_data.h"
#include "platform/event_channel.h"
#include "platform/fd.h"
#include "platform/file_watch.h"
#include "platform/launch/launch.h"
#include "platform/loopback_socket.h"
#include "platform/numeric.h"
#include "platform/path.h"
#include "platform/process.h"
#include "platform/shared_library.h"
#include "platform/shell/shell.h"
#include "platform/thread_start.h"
#include "platform/trace.h"
#include "platform/unicode.h"
#include "platform/whole_file.h"
