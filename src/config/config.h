#pragma once
// tolvan's configuration: init.lua and the key chords.
//   load_config.h  Config, config_path, load_config (init.lua in a fresh Lua state)
//   pending_config.h  PendingConfig (init.lua on a thread of its own, waited for at most 2 s)
//   config_reloads.h  ConfigReloads (init.lua loaded again while running, one load at a time,
//                     never waited for)
//   key_chords.h   KeyAction, KeyChord, kDefaultKeyChords, chord parsing and lookup
// Themes, colours and configuration warnings live in the theme library.
#include "config/config_reloads.h"
#include "config/key_chords.h"
#include "config/load_config.h"
#include "config/pending_config.h"
