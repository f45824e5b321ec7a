// The nodelist's date: its identification line (";A ... Nodelist for
// Friday, December 18, 2026 -- Day number 352 : 12345") taken apart, and
// day counts to compare dates.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The identification line and the date read from it.
struct NodelistDate {
  std::string idline;
  std::string idtext;
  std::int32_t year = 0;
  std::int32_t month = 0;
  std::int32_t day = 0;
  std::int32_t daynumber = 0;
};

// At most this many characters of the first line are the identification
// line.
constexpr std::size_t idlinemax = 255;

// Whether line (at most idlinemax characters) is an identification line.
bool isidline(std::string_view line);
// Fills idtext, month, day, year and daynumber from idline.
void readidline(NodelistDate& date);
std::int32_t daycount(std::int32_t day, std::int32_t month, std::int32_t year);
bool isleapyear(std::int32_t year);

// The weekday word before the first comma ("Friday"); empty without one.
std::string_view idlineweekday(std::string_view idline);
// The decimal number after the last colon, blanks around it allowed: the
// CRC the list's maker wrote. Empty when the line ends otherwise.
std::string_view idlinecrc(std::string_view idline);

// The day of the year (1 January = 1) of a date of the years 1 to 9999; 0
// when there is no such date.
std::int32_t dayofyear(std::int32_t day, std::int32_t month, std::int32_t year);
// 0 for Sunday to 6 for Saturday.
int weekdayof(std::int32_t day, std::int32_t month, std::int32_t year);
// English names as the identification line writes them; month 1 to 12,
// weekday 0 (Sunday) to 6.
std::string_view monthname(std::int32_t month);
std::string_view weekdayname(int weekday);
