// The nodelist's date: its identification line (";A ... Nodelist for
// Friday, December 18, 2026 -- Day number 352 : 12345") taken apart, and
// day counts to compare dates.
#pragma once

#include <cstdint>
#include <string>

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
bool isidline(const std::string& line);
// Fills idtext, month, day, year and daynumber from idline.
void readidline(NodelistDate& date);
std::int32_t daycount(std::int32_t day, std::int32_t month, std::int32_t year);
bool isleapyear(std::int32_t year);
