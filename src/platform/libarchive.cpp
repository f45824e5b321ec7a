#include "platform/libarchive.h"

#include <dlfcn.h>

#include <optional>
#include <string>
#include <type_traits>

namespace {

// libarchive 3 has kept this name since 3.0.
static_assert(ARCHIVE_VERSION_NUMBER >= 3000000 && ARCHIVE_VERSION_NUMBER < 4000000,
              "libarchive.so.13 is the library of libarchive 3");
constexpr const char* libraryname = "libarchive.so.13";

struct Loaded {
  std::optional<LibArchive> functions;
  std::string why;
};

std::string dlfailure() {
  const char* text = ::dlerror();  // NOLINT(concurrency-mt-unsafe): called once, under the static's guard
  return text != nullptr ? std::string(text) : std::string("unknown error");
}

Loaded load() {
  Loaded loaded;
  // Never closed: the functions are used to the end of the process.
  void* handle = ::dlopen(libraryname, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    loaded.why = std::string(libraryname) + " could not be loaded: " + dlfailure();
    return loaded;
  }
  LibArchive lib;
  bool complete = true;
  const auto find = [&](auto& function, const char* name) {
    void* symbol = ::dlsym(handle, name);
    if (symbol == nullptr && complete) {
      complete = false;
      loaded.why = std::string(libraryname) + " lacks " + name;
    }
    function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(symbol);
  };
#define ZORVANE_LIBARCHIVE_FIND(name) find(lib.name, #name);
  ZORVANE_LIBARCHIVE_FUNCTIONS(ZORVANE_LIBARCHIVE_FIND)
#undef ZORVANE_LIBARCHIVE_FIND
  if (complete) loaded.functions = lib;
  return loaded;
}

}  // namespace

const LibArchive* libarchive(std::string& why) {
  static const Loaded loaded = load();
  if (!loaded.functions) {
    why = loaded.why;
    return nullptr;
  }
  return &*loaded.functions;
}
