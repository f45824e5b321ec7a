// A system library loaded when it is first needed (dlopen) rather than at
// every start: by its fixed name from the system's library path, never
// from a path that input names, and never closed, since its functions are
// used to the end of the process.
#pragma once

#include <string>

class SharedLibrary {
 public:
  // Loads the library of that name; loaded() is false, with why() set,
  // when it cannot be loaded.
  explicit SharedLibrary(const char* name);

  // Whether it was loaded with every function asked for so far.
  bool loaded() const { return handle_ != nullptr && why_.empty(); }
  // Why not, as a sentence part ("libz.so.1 could not be loaded: ...").
  const std::string& why() const { return why_; }

  // Sets function to the library's function of that name; one that is
  // missing leaves it null and the library not loaded.
  template <typename Function>
  void find(Function& function, const char* name) {
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): dlsym's result is the function
    function = reinterpret_cast<Function>(symbol(name));
  }

 private:
  void* symbol(const char* name);

  std::string name_;
  void* handle_ = nullptr;
  std::string why_;
};
