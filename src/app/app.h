#pragma once
// tolvan's application layer: the Git window and what it stores.
//   session.h        session.json: records, exact reading and writing
//   session_merge.h  the Git window's part of session.json, merged over the stored file
#include "app/session.h"
#include "app/session_merge.h"
