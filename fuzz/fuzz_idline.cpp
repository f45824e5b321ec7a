// readidline, the day count, the day of the year, the weekday and the
// CRC's number on any identification line.
#include <cstdint>
#include <string>

#include "nodelist/nodelistdate.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  NodelistDate date;
  date.idline.assign(reinterpret_cast<const char*>(data), size);
  readidline(date);
  volatile std::int32_t count = daycount(date.day, date.month, date.year);
  volatile std::int32_t day = dayofyear(date.day, date.month, date.year);
  if (day != 0) (void)weekdayname(weekdayof(date.day, date.month, date.year)).size();
  volatile std::size_t parts = idlineweekday(date.idline).size() + idlinecrc(date.idline).size();
  (void)count;
  (void)day;
  (void)parts;
  return 0;
}
