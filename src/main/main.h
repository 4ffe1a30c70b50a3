#pragma once
// tolvan's program entry as a library, so tests drive the same code the program
// runs; main.cpp only wires it to the shell.
//   entry.h           program entry: the hand-off to a running copy, else the first instance
//   first_instance.h  the first instance's event loop, application and hand-off listener
//   instance.h        the single-instance port: owning it, handing a folder over it
//   update_check.h    the once-per-start check for a newer published version
//   curl_library.h    libcurl, loaded when the update check first needs it
//   config_file.h     init.lua on disk: the default file and the watcher thread
#include "main/config_file.h"
#include "main/curl_library.h"
#include "main/entry.h"
#include "main/first_instance.h"
#include "main/instance.h"
#include "main/update_check.h"
