#include "main/curl_library.h"

#include <utility>

namespace tolvan {
namespace {

// The shared object the build compiled against (its SONAME, so only an
// ABI-compatible libcurl is taken); looked up on the dynamic linker's usual
// path, exactly as a linked-in library would be.
#ifndef TOLVAN_CURL_SONAME
#define TOLVAN_CURL_SONAME "libcurl.so.4"
#endif

CurlLibrary load() {
  std::expected<SharedLibrary, std::string> library = SharedLibrary::open(TOLVAN_CURL_SONAME);
  if (!library) return {};
  CurlLibrary lib;
  const bool all = library->find("curl_global_init", lib.global_init) &&
                   library->find("curl_easy_init", lib.easy_init) &&
                   library->find("curl_easy_setopt", lib.easy_setopt) &&
                   library->find("curl_easy_perform", lib.easy_perform) &&
                   library->find("curl_easy_getinfo", lib.easy_getinfo) &&
                   library->find("curl_easy_cleanup", lib.easy_cleanup);
  // The set-up runs once, before the first transfer. A library that is not
  // taken is closed again by its owner.
  if (!all || lib.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) return {};
  lib.library = std::move(*library);
  return lib;
}

}  // namespace

const CurlLibrary& curl_library() {
  // Never destroyed: the update check's detached thread may still be in a
  // transfer while exit runs.
  static const CurlLibrary* const kLib = new CurlLibrary(load());
  return *kLib;
}

}  // namespace tolvan
