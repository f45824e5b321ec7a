#include "platform/programpath.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <vector>

std::string executablepath(const char* argv0) {
  std::vector<char> buffer(PATH_MAX + 1);
  const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  if (n > 0) return std::string(buffer.data(), static_cast<std::size_t>(n));
  if (argv0 == nullptr) return {};
  char* resolved = ::realpath(argv0, nullptr);
  if (resolved == nullptr) return argv0;
  std::string path(resolved);
  std::free(resolved);
  return path;
}
