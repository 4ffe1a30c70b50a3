#pragma once
// Readable failure output for the session tests.
#include <ostream>

#include "app/session/session.h"

namespace tolvan {

// gtest prints a Session as its written form plus the fields that form leaves out.
inline void PrintTo(const Session& s, std::ostream* os) {
  *os << format_session(s);
  if (s.window)
    *os << " window=" << s.window->x << "," << s.window->y << "," << s.window->w << ","
        << s.window->h;
  if (s.dir) *os << " dir=" << *s.dir;
}

}  // namespace tolvan
