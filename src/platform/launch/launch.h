#pragma once
// Starting the user's programs and asking for a folder.
//   launcher.h          open a file, show it in the file manager, open an address
//   folder_picker.h     the system's folder picker
//   open_rules.h        script types that are never run, file URIs, the web site
//   quiet_process.h     a started program with its output on the null device
//   recording_launch.h  fakes of both for tests
#include "platform/launch/folder_picker.h"
#include "platform/launch/launcher.h"
#include "platform/launch/open_rules.h"
#include "platform/launch/quiet_process.h"
