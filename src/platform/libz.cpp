/*
 * Resolves four zlib functions from the shared library at run time and hands out one table of
 * them, or the reason there is none.
 */
#include "platform/libz.h"

#include <optional>

#include "platform/sharedlibrary.h"

namespace {

struct Loaded {
  std::optional<LibZ> functions;
  std::string why;
};

Loaded load() {
  SharedLibrary library("libz.so.1");
  LibZ lib;
  library.find(lib.inflateInit2_, "inflateInit2_");
  library.find(lib.inflate, "inflate");
  library.find(lib.inflateEnd, "inflateEnd");
  library.find(lib.inflateReset, "inflateReset");
  if (!library.loaded()) return {std::nullopt, library.why()};
  return {lib, {}};
}

}  // namespace

const LibZ* libz(std::string& why) {
  // Initialized once, even when several threads call first; a failed load is kept as well and not
  // tried again.
  static const Loaded loaded = load();
  if (!loaded.functions) {
    why = loaded.why;
    return nullptr;
  }
  return &*loaded.functions;
}
