/*
 * Turns dates into day counts so that they can be compared and subtracted across month and year
 * ends. The two list checks work on a finished ChangeCheck: one compares the current list with the
 * last stored one, the other with the stored list that previous points to.
 */
#include "run/seriesdates.h"

#include <charconv>
#include <ctime>
#include <optional>

#include "nodelist/nodelistdate.h"
#include "platform/environment.h"
#include "platform/localtime.h"

namespace {

std::int32_t daysof(const ListSummary& s) { return daycount(s.day, s.month, s.year); }

// YYYY-MM-DD, nothing around it; nothing when it is no date.
std::optional<std::int32_t> readisodate(const std::string& text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  const auto number = [&](std::size_t at, std::size_t size) -> std::optional<std::int32_t> {
    std::int32_t n = 0;
    const char* end = text.data() + at + size;
    const auto [stop, error] = std::from_chars(text.data() + at, end, n);
    // Stopping early counts as failure too: "1x" would otherwise read as 1.
    if (error != std::errc() || stop != end) return std::nullopt;
    return n;
  };
  const auto year = number(0, 4), month = number(5, 2), day = number(8, 2);
  if (!year || !month || !day || dayofyear(*day, *month, *year) == 0) return std::nullopt;
  return daycount(*day, *month, *year);
}

}  // namespace

std::int32_t todaydaycount() {
  if (const std::optional<std::string> given = environmentvalue("ZORVANE_TODAY")) {
    // A value that does not read as a date is ignored, and the local date is used.
    if (const std::optional<std::int32_t> days = readisodate(*given)) return *days;
  }
  const std::tm now = localnow();
  return daycount(now.tm_mday, now.tm_mon + 1, now.tm_year + 1900);
}

std::string checkedbeforetext(const std::string& name, const ChangeCheck& check) {
  // The empty test also guards back() below.
  if (check.stored.idtext != check.idtext || check.stored.lists.empty()) return {};
  const ListSummary& latest = check.stored.lists.back().summary;
  if (daysof(latest) != daysof(check.current) || !sameentries(latest, check.current)) return {};
  return name + " was checked before (" + listdatetext(latest) + ", same entries): no new list.";
}

void checkdategap(const Settings& settings, const ChangeCheck& check, Findings& findings) {
  if (!check.previous) return;
  const ListSummary& previous = check.stored.lists[*check.previous].summary;
  // Widened before subtracting, so the difference cannot overflow. It is negative when the current
  // list is the older one. With maxdategap 7, a gap of 7 passes and 8 is reported.
  const std::int64_t gap = std::int64_t{daysof(check.current)} - daysof(previous);
  if (gap <= settings.maxdategap) return;
  writeerror(findings, EntryPosition{},
             "Dated " + std::to_string(gap) + " days after the list of " + listdatetext(previous) + ".", "");
}
