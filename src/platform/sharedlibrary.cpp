/*
 * Opens a shared library by name and looks up its symbols, keeping the first thing that went wrong
 * as a sentence.
 */
#include "platform/sharedlibrary.h"

#include <dlfcn.h>

namespace {

std::string dlfailure() {
  // NOLINTNEXTLINE(concurrency-mt-unsafe): each library is loaded once, under its table's static guard
  const char* text = ::dlerror();
  // dlerror returns null when it has no error to report, and a std::string must not be built from
  // null.
  return text != nullptr ? std::string(text) : std::string("unknown error");
}

}  // namespace

SharedLibrary::SharedLibrary(const char* name) : name_(name) {
  // RTLD_NOW binds the library's undefined functions at once, so one that cannot be resolved fails
  // here and not at a later call.
  handle_ = ::dlopen(name, RTLD_NOW | RTLD_LOCAL);
  if (handle_ == nullptr) why_ = name_ + " could not be loaded: " + dlfailure();
}

void* SharedLibrary::symbol(const char* name) {
  if (handle_ == nullptr) return nullptr;
  void* found = ::dlsym(handle_, name);
  // Only the first missing symbol is named; later ones leave why_ as it is.
  if (found == nullptr && why_.empty()) why_ = name_ + " lacks " + name;
  return found;
}
