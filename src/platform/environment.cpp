#include "platform/environment.h"

#include <cstdlib>

std::optional<std::string> environmentvalue(const char* name) {
  const char* value = std::getenv(name);  // NOLINT(concurrency-mt-unsafe): read once, before anything else runs
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::string(value);
}
