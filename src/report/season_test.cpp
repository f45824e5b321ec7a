// The season as the comparison leaves it: points of the stored lists and
// this one, first-seen dates per item.
#include "report/season.h"

#include <gtest/gtest.h>

namespace {

StoredList storedlist(std::int32_t year, std::int32_t month, std::int32_t day, std::int64_t findings) {
  StoredList list;
  list.summary.year = year;
  list.summary.month = month;
  list.summary.day = day;
  list.findingcount = findings;
  return list;
}

ReportItem item(bool isnew) {
  ReportItem i;
  i.position.keyword = Keyword::node;
  i.isnew = isnew;
  return i;
}

}  // namespace

TEST(Season, PointsOfTheStoredListsAndThisOneWithDates) {
  ChangeCheck check;
  check.current.year = 1998;
  check.current.month = 4;
  check.current.day = 3;
  // A rerun of the latest list: the stored one of the same date is this one.
  check.stored.lists = {storedlist(1998, 3, 27, 7), storedlist(1998, 4, 3, 9)};
  check.previous = 0;
  ReportChanges changes;
  changes.compared = true;
  changes.added = 1;
  changes.fixed.resize(2);
  ArrangedItems items;
  items.list = {item(false)};
  items.entries = {item(true), item(false), item(false)};
  const Season season = seasonof(check, changes, items, 4);
  EXPECT_TRUE(season.on);
  EXPECT_EQ(season.date, 19980403);
  ASSERT_EQ(season.points.size(), 2u);
  EXPECT_EQ(season.points[0].date, 19980327);
  EXPECT_EQ(season.points[0].total, 7);
  EXPECT_EQ(season.points[0].added, -1);
  EXPECT_EQ(season.points[1].date, 19980403);
  EXPECT_EQ(season.points[1].total, 4);
  EXPECT_EQ(season.points[1].added, 1);
  EXPECT_EQ(season.points[1].fixed, 2);
  EXPECT_EQ(season.listsince, (std::vector<SeasonDate>{19980327}));
  EXPECT_EQ(season.entrysince, (std::vector<SeasonDate>{0, 19980327, 19980327}));
  EXPECT_EQ(seasondatetext(season.entrysince[1]), "1998-03-27");
  EXPECT_EQ(seasondatetext(0), "");

  // Nothing to compare with: one point, no dates.
  ChangeCheck first;
  first.current = check.current;
  const Season alone = seasonof(first, ReportChanges{}, items, 4);
  ASSERT_EQ(alone.points.size(), 1u);
  EXPECT_EQ(alone.points[0].added, -1);
  EXPECT_EQ(alone.entrysince, (std::vector<SeasonDate>{0, 0, 0}));
}

TEST(Season, DatesOutsideTheCalendarAreNone) {
  EXPECT_EQ(seasondate(1998, 3, 27), 19980327);
  for (const auto& [y, m, d] :
       std::vector<std::array<std::int32_t, 3>>{{0, 3, 1}, {1998, 0, 1}, {1998, 13, 1}, {1998, 3, 32}})
    EXPECT_EQ(seasondate(y, m, d), 0) << y << "-" << m << "-" << d;
  EXPECT_EQ(
      sincesof(std::vector<SeasonDate>{1, 2, 3, 4}, std::vector<std::pair<std::size_t, std::size_t>>{{0, 1}, {2, 4}}),
      (std::vector<SeasonDate>{1, 3, 4}));
}
