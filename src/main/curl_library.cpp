#include "main/curl_library.h"

#include <dlfcn.h>

namespace tolvan {
namespace {

// The shared object the build compiled against (its SONAME, so only an
// ABI-compatible libcurl is taken); looked up on the dynamic linker's usual
// path, exactly as a linked-in library would be.
#ifndef TOLVAN_CURL_SONAME
#define TOLVAN_CURL_SONAME "libcurl.so.4"
#endif

template <typename F>
bool find(void* handle, const char* name, F& out) {
  out = reinterpret_cast<F>(::dlsym(handle, name));
  return out != nullptr;
}

CurlLibrary load() {
  CurlLibrary lib;
  void* handle = ::dlopen(TOLVAN_CURL_SONAME, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) return {};
  const bool all = find(handle, "curl_global_init", lib.global_init) &&
                   find(handle, "curl_easy_init", lib.easy_init) &&
                   find(handle, "curl_easy_setopt", lib.easy_setopt) &&
                   find(handle, "curl_easy_perform", lib.easy_perform) &&
                   find(handle, "curl_easy_getinfo", lib.easy_getinfo) &&
                   find(handle, "curl_easy_cleanup", lib.easy_cleanup);
  // The set-up runs once, before the first transfer.
  if (!all || lib.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
    ::dlclose(handle);
    return {};
  }
  return lib;
}

}  // namespace

const CurlLibrary& curl_library() {
  static const CurlLibrary kLib = load();
  return kLib;
}

}  // namespace tolvan
