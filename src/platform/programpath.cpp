/*
 * Asks the system for the running program's path first; failing that, argv0 is made absolute, or
 * returned as given when it cannot be resolved.
 */
#include "platform/programpath.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <memory>
#include <vector>

std::string executablepath(const char* argv0) {
  std::vector<char> buffer(PATH_MAX + 1);
  // readlink adds no NUL, so the string is built from n.
  const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  if (n > 0) return std::string(buffer.data(), static_cast<std::size_t>(n));
  if (argv0 == nullptr) return {};
  const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(argv0, nullptr), &std::free);
  return resolved ? std::string(resolved.get()) : std::string(argv0);
}
