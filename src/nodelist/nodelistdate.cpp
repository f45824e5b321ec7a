/*
 * Takes the date, ID, weekday and checksum text out of an identification line by searching for its
 * punctuation, and does the calendar arithmetic to compare and check dates. Parsing and arithmetic
 * are separate: readidline stores the numbers as it finds them, dayofyear rejects impossible
 * dates, and daycount accepts any numbers and still returns an ordered value. Both calendar
 * functions share isleapyear, and weekdayof builds on daycount.
 */
#include "nodelist/nodelistdate.h"

#include <algorithm>
#include <array>
#include <limits>
#include <string_view>

#include "common/text.h"

namespace {

constexpr std::array<std::string_view, 12> monthnames = {"January",   "February", "March",    "April",
                                                         "May",       "June",     "July",     "August",
                                                         "September", "October",  "November", "December"};

constexpr std::array<std::string_view, 7> weekdaynames = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                          "Thursday", "Friday", "Saturday"};

// The text of line from pos on; empty when pos lies beyond its end.
std::string_view from(std::string_view line, std::size_t pos) {
  // substr throws when pos is beyond the end, which happens here when the line stops right at its
  // first comma.
  return pos <= line.size() ? line.substr(pos) : std::string_view();
}

}  // namespace

bool isidline(std::string_view line) { return line.size() >= 2 && line[0] == ';' && line[1] == 'A'; }

void readidline(NodelistDate& date) {
  const std::string_view line = date.idline;
  date.month = 0;
  const std::size_t comma = line.find(',');
  if (comma == std::string_view::npos) {
    date.idtext.clear();
    date.year = date.month = date.day = date.daynumber = 0;
    return;
  }
  const std::size_t p = comma + 2;
  const std::string_view rest = from(line, p);
  std::string_view monthword;
  for (std::size_t i = 0; i < monthnames.size(); ++i) {
    // The name may stand anywhere after the comma, and the first hit in calendar order wins, not
    // the first in the line.
    if (rest.find(monthnames[i]) != std::string_view::npos) {
      date.month = static_cast<std::int32_t>(i + 1);
      monthword = monthnames[i];
      break;
    }
  }
  // The ID is what stands before the blank ahead of the weekday.
  std::size_t i = comma;
  while (i > 0 && !iswhite(line[i - 1]) && line[i - 1] != ';') --i;
  // No blank stands before the word, so there is no ID. The month found above stays set, and the
  // fields not yet reached keep the values they came in with.
  if (i == 0 || line[i - 1] == ';') return;
  date.idtext = std::string(line.substr(0, i - 1));
  if (date.month == 0) return;

  // Assumes the month name starts at p. In "December 18, 2026" the day is read at offset 8 + 1 =
  // 9.
  const std::size_t daypos = p + monthword.size() + 1;
  date.day = readinteger(from(line, daypos));
  const std::size_t yearcomma = line.find(',', daypos);
  if (yearcomma == std::string_view::npos) return;
  date.year = readinteger(line.substr(yearcomma + 1));
  constexpr std::string_view daynumbermark = "-- Day number ";
  const std::size_t mark = line.find(daynumbermark, yearcomma + 1);
  if (mark == std::string_view::npos) return;
  date.daynumber = readinteger(line.substr(mark + daynumbermark.size()));
}

// Up to 1582 the Julian rule holds, so 1500 is a leap year; afterwards 1900 is not, but 2000 is.
bool isleapyear(std::int32_t year) { return year % 4 == 0 && (year < 1582 || year % 100 != 0 || year % 400 == 0); }

std::int32_t daycount(std::int32_t day, std::int32_t month, std::int32_t year) {
  // Worked in 64 bits so that absurd dates of a damaged line cannot
  // overflow; the result is held to the 32-bit range, order kept.
  constexpr std::int64_t monthlengths[11] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30};
  const std::int64_t t = static_cast<std::int64_t>(year) - 1;
  std::int64_t n = 365 * t + t / 4;
  // The 12 makes the century correction start from zero: for t = 1583 it is -15 + 3 + 12 = 0. It
  // first takes a day away at t = 1700.
  if (t > 1582) n = n - t / 100 + t / 400 + 12;
  // The clamp keeps the loop inside the eleven table entries whatever month comes in.
  const std::int64_t monthsbefore = std::clamp<std::int64_t>(month, 1, 12) - 1;
  for (std::int64_t m = 0; m < monthsbefore; ++m) n += monthlengths[m] + (m == 1 && isleapyear(year) ? 1 : 0);
  n += day;
  // 577737 is 4 October 1582. The next date, 15 October, comes to 577748 and drops to 577738,
  // which closes the ten-day gap.
  if (n > 577737) n -= 10;
  n += 1721423;
  return static_cast<std::int32_t>(
      std::clamp<std::int64_t>(n, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

std::string_view idlineweekday(std::string_view idline) {
  const std::size_t comma = idline.find(',');
  if (comma == std::string_view::npos) return {};
  // As readidline: the word between the blank (or the ";") and the comma.
  std::size_t i = comma;
  while (i > 0 && !iswhite(idline[i - 1]) && idline[i - 1] != ';') --i;
  if (i == 0 || idline[i - 1] == ';') return {};
  return idline.substr(i, comma - i);
}

std::string_view idlinecrc(std::string_view idline) {
  // The last colon counts, so a time such as "12:30" in the ID does no harm when a checksum
  // follows.
  const std::size_t colon = idline.rfind(':');
  if (colon == std::string_view::npos) return {};
  const std::string_view number = striptrailingwhite(skipwhite(idline.substr(colon + 1)));
  if (number.empty()) return {};
  for (const char c : number) {
    if (c < '0' || c > '9') return {};
  }
  return number;
}

std::int32_t dayofyear(std::int32_t day, std::int32_t month, std::int32_t year) {
  constexpr std::int32_t monthlengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month has to be checked before length uses it as a table index.
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) return 0;
  const auto length = [&](std::int32_t m) { return monthlengths[m - 1] + (m == 2 && isleapyear(year) ? 1 : 0); };
  if (day > length(month)) return 0;
  std::int32_t n = day;
  for (std::int32_t m = 1; m < month; ++m) n += length(m);
  return n;
}

int weekdayof(std::int32_t day, std::int32_t month, std::int32_t year) {
  // daycount is the Julian day number, and day 0 was a Monday.
  return static_cast<int>((static_cast<std::int64_t>(daycount(day, month, year)) + 1) % 7);
}

std::string_view monthname(std::int32_t month) {
  return month >= 1 && month <= 12 ? monthnames[static_cast<std::size_t>(month - 1)] : std::string_view();
}

std::string_view weekdayname(int weekday) {
  return weekday >= 0 && weekday <= 6 ? weekdaynames[static_cast<std::size_t>(weekday)] : std::string_view();
}
