// RAII handle for a C stdio file.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

inline File openfile(const std::string& path, const char* mode) { return File(std::fopen(path.c_str(), mode)); }
