// RunState: the counters of one run and the date of the nodelist.
#pragma once

#include <cstdint>
#include <string>

// The identification line and the date read from it; the nodelist
// selection keeps records of this shape for its candidates.
struct NodelistDate {
  std::string idline;
  std::string idtext;
  std::int32_t year = 0;
  std::int32_t month = 0;
  std::int32_t day = 0;
  std::int32_t daynumber = 0;
};

struct RunState : NodelistDate {
  std::int32_t errors = 0;  // always the number of records in Result
  std::int32_t akacount = 0;
  std::int32_t sysopcount = 0;
  std::int32_t phonecount = 0;
  std::int32_t holddowncount = 0;
  // The hold/down history could not be written: the run still reports,
  // then ends with exit code 8.
  bool holddownwritefailed = false;
};
