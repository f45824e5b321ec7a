// What the run says of a list's date against its series and the calendar:
// a list already checked, a list dated too far after the previous one of
// its series (checkchanges), and today's date that the day-number check
// compares the list's with. ZORVANE_TODAY (YYYY-MM-DD) stands in for
// today's local date, so that a test does not depend on the day it runs.
#pragma once

#include <cstdint>
#include <string>

#include "config/settings.h"
#include "output/findings.h"
#include "report/changes.h"

// Today's local date as a day count (nodelist/daycount), or ZORVANE_TODAY's.
std::int32_t todaydaycount();

// "NAME was checked before (DATE, same entries): no new list." when the
// list has the date and the entries of the latest list of its series in
// LastRun.dat; empty otherwise.
std::string checkedbeforetext(const std::string& name, const ChangeCheck& check);

// The list finding "Dated N days after the list of DATE." when the list
// is dated more than maxdategap days after the list it is compared with.
void checkdategap(const Settings& settings, const ChangeCheck& check, Findings& findings);
