/*
 * Fills a table of function pointers from the shared library once, then hands out that same table,
 * or the reason the load failed.
 */
#include "platform/libarchive.h"

#include <optional>
#include <string>

#include "platform/sharedlibrary.h"

namespace {

// libarchive 3 has kept this name since 3.0.
static_assert(ARCHIVE_VERSION_NUMBER >= 3000000 && ARCHIVE_VERSION_NUMBER < 4000000,
              "libarchive.so.13 is the library of libarchive 3");

struct Loaded {
  std::optional<LibArchive> functions;
  std::string why;
};

Loaded load() {
  SharedLibrary library("libarchive.so.13");
  LibArchive lib;
#define ZORVANE_LIBARCHIVE_FIND(name) library.find(lib.name, #name);
  ZORVANE_LIBARCHIVE_FUNCTIONS(ZORVANE_LIBARCHIVE_FIND)
#undef ZORVANE_LIBARCHIVE_FIND
  if (!library.loaded()) return {std::nullopt, library.why()};
  return {lib, {}};
}

}  // namespace

const LibArchive* libarchive(std::string& why) {
  // A local static is initialised once even when threads race here; a failed load is kept as well
  // and not tried again.
  static const Loaded loaded = load();
  if (!loaded.functions) {
    why = loaded.why;
    return nullptr;
  }
  return &*loaded.functions;
}
