/*
 * Checks the calendar arithmetic against known day numbers and the line parsing against whole and
 * damaged identification lines. The cases sit in tables, and a failing one prints its date or
 * line. Many of them mark an edge: the change of calendar in 1582, century years, the ends of the
 * 32-bit range, and lines that break off partway.
 */
#include "nodelist/nodelistdate.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

// 4 and 15 October 1582 must get consecutive numbers. For 0.0.0 the month is clamped to 1 and the
// sum is -365 + 0 + 1721423 = 1721058.
TEST(DayCount, JulianAndGregorianDates) {
  struct Case {
    std::int32_t day, month, year, expected;
  } cases[] = {
      {4, 10, 1582, 2299160},                                                   // last Julian day
      {15, 10, 1582, 2299161},                                                  // first Gregorian day
      {1, 1, 2000, 2451545},   {31, 12, 1999, 2451544}, {1, 3, 2000, 2451605},  // after 29 February
      {1, 3, 1900, 2415080},                                                    // 1900 has no 29 February
      {1, 3, 2100, 2488129},   {1, 3, 1600, 2305508},   {1, 3, 1500, 2268993},  // Julian leap year
      {1, 1, 1970, 2440588},   {31, 12, 2024, 2460676}, {1, 1, 1, 1721424},
      {0, 0, 0, 1721058},  // an identification line without a date
  };
  for (const Case& c : cases)
    EXPECT_EQ(daycount(c.day, c.month, c.year), c.expected) << c.day << "." << c.month << "." << c.year;
}

// The first two cases go far beyond 32 bits before the result is clamped: even the largest day
// cannot outweigh the lowest year. Months outside 1 to 12 count as the nearer end, so 99 equals
// 12, and -5 and 0 both equal 1.
TEST(DayCount, AbsurdDatesStayInRangeAndInOrder) {
  EXPECT_EQ(daycount(1, 1, 2147483647), 2147483647);
  // The lowest value is written as a subtraction because 2147483648 does not fit a 32-bit int
  // before the minus sign is applied.
  EXPECT_LT(daycount(2147483647, 13, -2147483647 - 1), 0);
  EXPECT_EQ(daycount(1, 99, 2000), daycount(1, 12, 2000));
  EXPECT_LT(daycount(31, 12, 99999), daycount(1, 1, 100000));
  // A damaged HoldDown.dat may hold any month (found by fuzz_holddown).
  EXPECT_EQ(daycount(11, -2147483647 - 1, 2026), daycount(11, 1, 2026));
  EXPECT_EQ(daycount(11, -5, 2026), daycount(11, 0, 2026));
}

// 1700 is the first century year to lose its leap day. 1582 is not divisible by 4, so it is no
// leap year under either rule.
TEST(LeapYear, CenturiesAfter1582Only) {
  const std::pair<std::int32_t, bool> cases[] = {{1900, false}, {2100, false}, {1700, false}, {2000, true},
                                                 {1600, true},  {1500, true},  {1100, true},  {2024, true},
                                                 {2023, false}, {1582, false}};
  for (const auto& [year, leap] : cases) EXPECT_EQ(isleapyear(year), leap) << year;
}

// Shows how far the parser gets. "March 3 2023" has no comma after the day, so the year stays 0
// and the day number is not looked for. In "7 May, 2000" the month is found, but the day is read
// at offset 3 + 1 = 4, where "y, 2000" stands, and comes out as 0.
TEST(ReadIdLine, FieldsOfTheLine) {
  struct Case {
    const char* line;
    const char* idtext;
    std::int32_t month, day, year, daynumber;
  } cases[] = {
      {";A Friday, January 7, 2000 -- Day number 007 : 12345", ";A", 1, 7, 2000, 7},
      {";A ExampleNet Nodelist for Friday, January 7, 2000 -- Day number 007 : 12345", ";A ExampleNet Nodelist for", 1,
       7, 2000, 7},
      {";A FidoNet Nodelist for Friday, December 29, 2023 -- Day number 363 : 09422", ";A FidoNet Nodelist for", 12, 29,
       2023, 363},
      {";A\tNet\tFriday, May  3, 2024 -- Day number 124", ";A\tNet", 5, 3, 2024, 124},
      // Only what the line has: no ID before the comma, no month, no year.
      {";A,foo", "", 0, 0, 0, 0},
      {";A,x December 24, 2000", "", 12, 0, 0, 0},
      {";A FidoNet Nodelist", "", 0, 0, 0, 0},
      {";A Net for Friday, Janvier 7, 2000 -- Day number 007", ";A Net for", 0, 0, 0, 0},
      {";A Net for Friday, March 3 2023 -- Day number 062", ";A Net for", 3, 3, 0, 0},
      {";A Net for Friday, March 3, 2023", ";A Net for", 3, 3, 2023, 0},
      {";A Net for Friday,", ";A Net for", 0, 0, 0, 0},
      {";A Net for Friday, M", ";A Net for", 0, 0, 0, 0},
      // The day is read where it stands after a month name right at its place.
      {";A Net for Friday, 7 May, 2000", ";A Net for", 5, 0, 2000, 0},
  };
  for (const Case& c : cases) {
    // A new object for each case, since readidline leaves the fields it does not reach unchanged;
    // a shared one would carry values over.
    NodelistDate date;
    date.idline = c.line;
    readidline(date);
    EXPECT_EQ(date.idtext, c.idtext) << c.line;
    EXPECT_EQ(date.month, c.month) << c.line;
    EXPECT_EQ(date.day, c.day) << c.line;
    EXPECT_EQ(date.year, c.year) << c.line;
    EXPECT_EQ(date.daynumber, c.daynumber) << c.line;
  }
}

// Day 60 is 29 February in 2000 but 1 March in 1900 (31 + 28 + 1), so both leap rules are covered.
// The weekday is checked through daycount, independently of dayofyear.
TEST(DayOfYear, DaysAndWeekdaysOfRealDates) {
  struct Case {
    std::int32_t day, month, year, dayofyear;
    const char* weekday;
  } cases[] = {
      {1, 1, 2026, 1, "Thursday"},   {18, 12, 2026, 352, "Friday"}, {21, 8, 2026, 233, "Friday"},
      {9, 4, 1999, 99, "Friday"},    {29, 2, 2000, 60, "Tuesday"},  {31, 12, 2000, 366, "Sunday"},
      {1, 3, 1900, 60, "Thursday"},  {31, 12, 1999, 365, "Friday"}, {1, 1, 1, 1, "Saturday"},
      {31, 12, 9999, 365, "Friday"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(dayofyear(c.day, c.month, c.year), c.dayofyear) << c.day << "." << c.month << "." << c.year;
    EXPECT_EQ(weekdayname(weekdayof(c.day, c.month, c.year)), c.weekday) << c.day << "." << c.month << "." << c.year;
  }
}

// Each date breaks one limit: the month's length, a day below 1, or a month or year just outside
// its range. The names answer numbers outside their range with empty text.
TEST(DayOfYear, NoSuchDate) {
  const std::int32_t cases[][3] = {{29, 2, 1900}, {30, 2, 2000}, {31, 4, 2026}, {0, 1, 2026}, {1, 0, 2026},
                                   {1, 13, 2026}, {1, 1, 0},     {1, 1, 10000}, {-1, 1, 2026}};
  for (const auto& c : cases) EXPECT_EQ(dayofyear(c[0], c[1], c[2]), 0) << c[0] << "." << c[1] << "." << c[2];
  EXPECT_EQ(monthname(0), "");
  EXPECT_EQ(monthname(4), "April");
  EXPECT_EQ(weekdayname(7), "");
}

// The checksum is compared as text, so "04321" keeps its zero, and one letter as in "12a" voids
// the whole number. "Fri,day" shows that the weekday ends at the first comma.
TEST(ReadIdLine, WeekdayAndCrc) {
  struct Case {
    const char* line;
    const char* weekday;
    const char* crc;
  } cases[] = {
      {";A FidoNet Nodelist for Friday, April 9, 1999 -- Day number 099 : 15597", "Friday", "15597"},
      {";A Net for Friday, April 9, 1999 -- Day number 099 :04321 \t", "Friday", "04321"},
      {";A Net for Friday, April 9, 1999 -- Day number 099 : 12a", "Friday", ""},
      {";A Net for Friday, April 9, 1999 -- Day number 099 :", "Friday", ""},
      {";A Net for Friday, April 9, 1999 -- Day number 099", "Friday", ""},
      {";A Net at 12:30 for Friday, April 9, 1999 -- Day number 099 : 7", "Friday", "7"},
      {";A Net for Fri,day April 9, 1999 : 1 : 2", "Fri", "2"},
      {";A Net", "", ""},
      {";A,x", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(idlineweekday(c.line), c.weekday) << c.line;
    EXPECT_EQ(idlinecrc(c.line), c.crc) << c.line;
  }
}
