/*
 * Wraps the POSIX dynamic loader: open loads a library and returns an owner whose handle can move
 * but never be copied, and whose destructor or move assignment closes the handle it held.
 */
#include "platform/shared_library.h"

#include <dlfcn.h>

namespace tolvan {

std::expected<SharedLibrary, std::string> SharedLibrary::open(const char* name) {
  void* handle = ::dlopen(name, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* error = ::dlerror();
    // dlerror can give null, so the fallback names the library instead.
    return std::unexpected(error ? std::string(error) : "cannot load " + std::string(name));
  }
  return SharedLibrary(handle);
}

SharedLibrary& SharedLibrary::operator=(SharedLibrary&& other) noexcept {
  if (this != &other) {
    if (handle_) ::dlclose(handle_);
    handle_ = std::exchange(other.handle_, nullptr);
  }
  return *this;
}

SharedLibrary::~SharedLibrary() {
  if (handle_) ::dlclose(handle_);
}

void* SharedLibrary::symbol(const char* name) const {
  return handle_ ? ::dlsym(handle_, name) : nullptr;
}

}  // namespace tolvan
