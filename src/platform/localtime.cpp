/*
 * Converts the clock's current second in a buffer of its own.
 */
#include "platform/localtime.h"

std::tm localnow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local;
}
