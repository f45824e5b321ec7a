/*
 * Checks two decisions made before lasting files are touched: whether a list may carry the stored
 * history on, and which checks stay on under a given access. The helpers build dates in memory, so
 * no file is read or written. A table of cases drives historykeptreason, where an empty reason
 * means that the history may be replaced.
 */
#include "run/lasting.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

NodelistDate listdated(int day, int month, int year) {
  NodelistDate date;
  date.idline = ";A Net Nodelist for a day";
  date.day = day;
  date.month = month;
  date.year = year;
  return date;
}

// Takes day, month, year like listdated, while ListSummary and HistoryDate are filled year first.
ListSummary summary(int day, int month, int year) { return ListSummary{year, month, day, 0, 10, 0}; }

}  // namespace

// The stored dates are compared as day counts and only a strictly older list is refused, so
// January 13 against January 13 gives no reason. With February 3 and January 27 stored, both are
// later than January 13, and the later one is named.
TEST(Lasting, WhyAListMayNotReplaceTheHistory) {
  const NodelistDate jan13 = listdated(13, 1, 2023);
  const struct {
    const char* what;
    NodelistDate date;
    std::int64_t entries;
    StoredHistoryDates stored;
    std::string reason;
  } cases[] = {
      {"nothing stored", jan13, 10, {}, ""},
      {"later than both", jan13, 10, {HistoryDate{2023, 1, 6}, summary(6, 1, 2023)}, ""},
      {"the same date", jan13, 10, {HistoryDate{2023, 1, 13}, summary(13, 1, 2023)}, ""},
      {"no identification line", NodelistDate{}, 10, {}, "History kept: L has no identification line."},
      {"no entries", jan13, 0, {}, "History kept: L has no entries."},
      {"no identification line and no entries", NodelistDate{}, 0, {}, "History kept: L has no identification line."},
      {"older than the hold/down history",
       jan13,
       10,
       {HistoryDate{2023, 1, 20}, std::nullopt},
       "History kept: L is older than the list of January 20, 2023."},
      {"older than the comparison's latest list",
       jan13,
       10,
       {std::nullopt, summary(27, 1, 2023)},
       "History kept: L is older than the list of January 27, 2023."},
      {"older than both: the newer named",
       jan13,
       10,
       {HistoryDate{2023, 2, 3}, summary(27, 1, 2023)},
       "History kept: L is older than the list of February 3, 2023."},
      {"older than one alone",
       jan13,
       10,
       {HistoryDate{2023, 1, 6}, summary(20, 1, 2023)},
       "History kept: L is older than the list of January 20, 2023."},
  };
  for (const auto& c : cases) {
    // Every row fails at the same line, so the trace tells which one it was.
    SCOPED_TRACE(c.what);
    EXPECT_EQ(historykeptreason("L", c.date, c.entries, c.stored), c.reason);
  }
}

TEST(Lasting, ARunThatMayNotReadHasNeitherHistory) {
  Settings settings;
  settings.checkholddown = settings.checkchanges = settings.checkcrc = true;
  applyaccess(settings, LastingAccess{true, false});
  EXPECT_TRUE(settings.checkholddown && settings.checkchanges);
  // Must come after the call with read allowed: applyaccess only clears switches, and nothing here
  // would set them again.
  applyaccess(settings, LastingAccess{false, false});
  EXPECT_FALSE(settings.checkholddown || settings.checkchanges);
  EXPECT_TRUE(settings.checkcrc);
}
