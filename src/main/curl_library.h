#pragma once
// libcurl, loaded when the update check first needs it rather than at program
// start. Linked in, libcurl and the TLS, Kerberos and LDAP libraries it needs
// cost the dynamic linker about half of the time before main, and that time is
// on the way to the first History frame; the check runs later, on a thread of
// its own, where loading costs nothing the user waits for.
#include <curl/curl.h>

#include "platform/shared_library.h"

namespace tolvan {

// The functions the update check calls, or all null when the library or one of
// them cannot be found (then the check ends quietly, as without network).
struct CurlLibrary {
  CURLcode (*global_init)(long flags) = nullptr;
  CURL* (*easy_init)() = nullptr;
  CURLcode (*easy_setopt)(CURL* curl, CURLoption option, ...) = nullptr;
  CURLcode (*easy_perform)(CURL* curl) = nullptr;
  CURLcode (*easy_getinfo)(CURL* curl, CURLINFO info, ...) = nullptr;
  void (*easy_cleanup)(CURL* curl) = nullptr;
  // Open while the functions are set; none otherwise.
  SharedLibrary library;

  explicit operator bool() const { return easy_cleanup != nullptr; }
};

// Loads the library once (thread-safe; later calls return the same table) and
// runs its global set-up. The library stays loaded until the program ends (the
// table is never destroyed).
const CurlLibrary& curl_library();

}  // namespace tolvan
