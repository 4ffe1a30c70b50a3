#pragma once
// A shared library loaded at run time rather than linked in, and the owner that
// closes it.
#include <expected>
#include <string>
#include <utility>

namespace tolvan {

class SharedLibrary {
 public:
  // Loads `name` (a shared object's name, looked up on the dynamic linker's
  // usual path as a linked-in library would be) with every symbol resolved now
  // and none made global. The error is the loader's text.
  static std::expected<SharedLibrary, std::string> open(const char* name);

  SharedLibrary() = default;
  SharedLibrary(SharedLibrary&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
  SharedLibrary& operator=(SharedLibrary&& other) noexcept;
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;
  // Closes the library: nothing found in it may be called afterwards.
  ~SharedLibrary();

  explicit operator bool() const { return handle_ != nullptr; }

  // Sets `out` to the function `name` of the library; false (and `out` null)
  // when the library has none of that name.
  template <typename F>
  bool find(const char* name, F& out) const {
    out = reinterpret_cast<F>(symbol(name));
    return out != nullptr;
  }

 private:
  explicit SharedLibrary(void* handle) : handle_(handle) {}
  void* symbol(const char* name) const;
  void* handle_ = nullptr;
};

}  // namespace tolvan
