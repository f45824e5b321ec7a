// zlib, loaded when the first gzip file is inflated (see sharedlibrary.h):
// only an archive's reading needs it.
#pragma once

#include <zlib.h>

#include <string>

// The functions GzipStream calls, named as zlib names them (inflateInit2
// is zlib's macro over inflateInit2_).
struct LibZ {
  decltype(&::inflateInit2_) inflateInit2_ = nullptr;  // NOLINT(readability-identifier-naming): zlib's name
  decltype(&::inflate) inflate = nullptr;
  decltype(&::inflateEnd) inflateEnd = nullptr;      // NOLINT(readability-identifier-naming): zlib's name
  decltype(&::inflateReset) inflateReset = nullptr;  // NOLINT(readability-identifier-naming): zlib's name
};

// The library, loaded on the first call; nullptr when it cannot be
// loaded, with why set.
const LibZ* libz(std::string& why);
