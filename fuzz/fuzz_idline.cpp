// readidline and the day count on any identification line.
#include <cstdint>
#include <string>

#include "nodelist/nodelistdate.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  NodelistDate date;
  date.idline.assign(reinterpret_cast<const char*>(data), size);
  readidline(date);
  volatile std::int32_t count = daycount(date.day, date.month, date.year);
  (void)count;
  return 0;
}
