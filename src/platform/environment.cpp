#include "platform/environment.h"

#include <sched.h>

#include <algorithm>
#include <cstdlib>
#include <thread>

std::optional<std::string> environmentvalue(const char* name) {
  const char* value = std::getenv(name);  // NOLINT(concurrency-mt-unsafe): read once, before anything else runs
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::string(value);
}

unsigned usableprocessors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  // A mask larger than the set (over 1,024 processors): the library's count.
  if (::sched_getaffinity(0, sizeof set, &set) != 0) return std::max(1U, std::thread::hardware_concurrency());
  return static_cast<unsigned>(std::max(1, CPU_COUNT(&set)));
}
