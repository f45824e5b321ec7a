// The season as the comparison leaves it: points of the stored lists and
// this one, first-seen dates per item.
#include "report/season.h"

#include <gtest/gtest.h>

namespace {

ListHistory list(std::int32_t year, std::int32_t month, std::int32_t day, std::int64_t total, std::int64_t added,
                 std::int64_t fixed) {
  ListHistory h;
  h.year = year;
  h.month = month;
  h.day = day;
  h.total = total;
  h.added = added;
  h.fixed = fixed;
  return h;
}

ReportItem item(bool isnew, std::int32_t since) {
  ReportItem i;
  i.position.keyword = Keyword::node;
  i.isnew = isnew;
  i.since = since;
  return i;
}

}  // namespace

TEST(Season, PointsOfTheHistoryAndThisListWithDates) {
  ChangeCheck check;
  check.current.year = 1998;
  check.current.month = 4;
  check.current.day = 3;
  // The history as the comparison leaves it, this list last.
  check.history = {list(1998, 3, 20, 9, -1, -1), list(1998, 3, 27, 7, 2, 4), list(1998, 4, 3, 4, 1, 2)};
  ReportChanges changes;
  changes.compared = true;
  changes.added = 1;
  changes.fixed.resize(2);
  ArrangedItems items;
  items.list = {item(false, 19980320)};
  items.entries = {item(true, 19980403), item(false, 19980327), item(false, 0)};
  check.stored.lists.resize(1);
  check.stored.lists[0].summary.year = 1998;
  check.stored.lists[0].summary.month = 3;
  check.stored.lists[0].summary.day = 27;
  check.previous = 0;
  const Season season = seasonof(check, changes, items, 4);
  EXPECT_TRUE(season.on);
  EXPECT_EQ(season.date, 19980403);
  ASSERT_EQ(season.points.size(), 3u);
  EXPECT_EQ(season.points[0].date, 19980320);
  EXPECT_EQ(season.points[0].total, 9);
  EXPECT_EQ(season.points[0].added, -1);
  EXPECT_EQ(season.points[1].date, 19980327);
  EXPECT_EQ(season.points[1].fixed, 4);
  EXPECT_EQ(season.points[2].date, 19980403);
  EXPECT_EQ(season.points[2].total, 4);
  EXPECT_EQ(season.points[2].added, 1);
  EXPECT_EQ(season.points[2].fixed, 2);
  // This list's own date is no age; an item the comparison did not date is
  // taken as seen on the list compared with.
  EXPECT_EQ(season.listsince, (std::vector<SeasonDate>{19980320}));
  EXPECT_EQ(season.entrysince, (std::vector<SeasonDate>{0, 19980327, 19980327}));
  EXPECT_EQ(seasondatetext(season.entrysince[1]), "1998-03-27");
  EXPECT_EQ(seasondatetext(0), "");

  // An older list than the history's last (a kept file): only its past.
  ChangeCheck older = check;
  older.current.month = 3;
  older.current.day = 27;
  const Season past = seasonof(older, changes, items, 5);
  ASSERT_EQ(past.points.size(), 2u);
  EXPECT_EQ(past.points[1].date, 19980327);
  EXPECT_EQ(past.points[1].total, 5);

  // At most 104 lists, the last ones.
  ChangeCheck long_ = check;
  long_.history.clear();
  for (int week = 0; week < 120; ++week)
    long_.history.push_back(list(1990 + week / 50, 1 + week % 50 / 5, 1 + week % 5, week, 0, 0));
  const Season many = seasonof(long_, changes, items, 4);
  ASSERT_EQ(many.points.size(), seasonmaxpoints);
  EXPECT_EQ(many.points.back().date, 19980403);
  EXPECT_EQ(many.points.front().total, 120 - 103);

  // Nothing to compare with: one point, no dates.
  ChangeCheck first;
  first.current = check.current;
  ArrangedItems undated;
  undated.entries = {item(false, 0), item(true, 0)};
  const Season alone = seasonof(first, ReportChanges{}, undated, 4);
  ASSERT_EQ(alone.points.size(), 1u);
  EXPECT_EQ(alone.points[0].added, -1);
  EXPECT_EQ(alone.entrysince, (std::vector<SeasonDate>{0, 0}));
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
