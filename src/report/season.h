// What the outputs show of the history of a series (checkchanges): the
// counts of each stored list and of this one, for the trend, and for each
// finding the date of the list it was first seen on. Filled from what the
// comparison kept; the outputs read nothing else of it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "report/changes.h"
#include "report/report.h"

// A date as YYYYMMDD, 0 for none.
using SeasonDate = std::int32_t;

struct SeasonPoint {
  SeasonDate date = 0;
  std::int64_t total = 0;
  std::int64_t added = -1;  // -1: not known for that list
  std::int64_t fixed = -1;
};

struct Season {
  bool on = false;                  // checkchanges: there is a comparison to show
  SeasonDate date = 0;              // this list's
  std::vector<SeasonPoint> points;  // oldest first, this list last
  // Per item of ArrangedItems::list and ::entries: the first-seen date, 0
  // for a finding first seen on this list.
  std::vector<SeasonDate> listsince;
  std::vector<SeasonDate> entrysince;
};

// The most lists the trend shows.
constexpr std::size_t seasonmaxpoints = 104;

SeasonDate seasondate(std::int32_t year, std::int32_t month, std::int32_t day);
// "1998-03-27"; empty for 0.
std::string seasondatetext(SeasonDate date);

// The season as the comparison leaves it: the lists of the series'
// history older than this one (check.history), then this list with total,
// the new and the fixed findings, the last seasonmaxpoints of them; each
// finding's first-seen date as the comparison gave it (ReportItem::since),
// or, where it gave none, the date of the list compared with for one not
// new.
Season seasonof(const ChangeCheck& check, const ReportChanges& changes, const ArrangedItems& items, std::int64_t total);

// The since dates of items, the items being a part of the run's entries
// given as runs [first, end): what a per-net part shows.
std::vector<SeasonDate> sincesof(std::span<const SeasonDate> since,
                                 std::span<const std::pair<std::size_t, std::size_t>> runs);
