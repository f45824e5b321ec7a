#include "report/report.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>
#include <new>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "common/text.h"
#include "config/accepted.h"
#include "output/fatal.h"
#include "platform/atomicreplace.h"
#include "platform/createfile.h"
#include "platform/file.h"
#include "platform/fileinfo.h"
#include "platform/localtime.h"
#include "platform/temporaryfile.h"
#include "report/parallel.h"

namespace {

const char* const rule = "----------------------------------------\n";

// How many items the report reads or writes between two looks at whether
// the run was interrupted.
constexpr std::size_t interruptinterval = 4096;

std::string twodigits(int n) {
  return std::string(1, static_cast<char>('0' + n / 10)) + static_cast<char>('0' + n % 10);
}

// Writes the report's text and remembers whether every write arrived.
class ReportWriter {
 public:
  explicit ReportWriter(std::FILE* file) : file_(file), descriptor_(descriptorof(file)) {}
  void put(std::string_view text) {
    if (std::fwrite(text.data(), 1, text.size(), file_) != text.size()) failed_ = true;
  }
  // A batch of pieces made on the jobs' threads (makeinbatches); the disk's
  // writing of what was written before them begun every few MiB, so that
  // the sync at the end waits for less, on another of the jobs' threads
  // beside their write (each start took about 0.5 ms, 3 ms of a 23 MB
  // report's writing at 1,000,000 entries).
  void putbatch(std::span<const std::string> batch) {
    constexpr std::size_t writebackbytes = std::size_t{4} << 20;
    const bool start = !failed_ && unstarted_ >= writebackbytes;
    bool failed = failed_;
    std::size_t size = 0;
    besides(
        true,
        [&] {
          for (const std::string& text : batch) {
            if (std::fwrite(text.data(), 1, text.size(), file_) != text.size()) failed = true;
            size += text.size();
          }
        },
        [&] {
          if (start) startwriteback(descriptor_);
        });
    failed_ = failed;
    unstarted_ = start ? size : unstarted_ + size;
  }
  bool failed() const { return failed_; }

 private:
  std::FILE* file_;
  int descriptor_;
  bool failed_ = false;
  std::size_t unstarted_ = 0;  // written since the disk's writing was last begun
};

// The header line of the accepted findings, only when [accepted] has lines.
std::string acceptedline(const Settings& settings, std::int64_t accepted, bool listed) {
  if (settings.accepted.lines.empty()) return "";
  return std::string(listed ? "Accepted findings listed, marked [accepted]: " : "Accepted findings not listed: ") +
         std::to_string(accepted) + "\n";
}

void writeheader(ReportWriter& out, const ReportSubject& subject, std::int64_t errors, std::string_view accepted,
                 const ReportChanges* changes) {
  // Put together and written at once: a per-net report has one too.
  std::string text = reportheadtext(subject);
  text.reserve(text.size() + 256 + accepted.size());
  text += "Total number of errors in nodelist: ";
  text += std::to_string(errors);
  text += '\n';
  text += accepted;
  if (changes != nullptr && changes->compared) {
    text += "Compared with the list of ";
    text += changes->previousdate;
    text += ": ";
    text += std::to_string(changes->added);
    text += " new, ";
    text += std::to_string(changes->fixed.size());
    text += " fixed.\n";
  }
  text += rule;
  text += "\n\n";
  out.put(text);
}

// A heading is due where its level changes from the previous item, or
// below a heading just written; levels of 0 get none.
void appendnumber(std::string& text, std::int32_t number) {
  char digits[12];  // an int32 with its sign: the buffer cannot overflow
  text.append(digits, std::to_chars(digits, digits + sizeof digits, number).ptr);
}

// "Z", "Z:R", "Z:R:H" or "Z:R:H:H": the numbers a heading shows.
void appendlevels(std::string& text, const EntryPosition& p, int levels) {
  const std::int32_t numbers[] = {p.zone, p.region, p.host, p.hub};
  for (int i = 0; i < levels; ++i) {
    if (i > 0) text += ':';
    appendnumber(text, numbers[i]);
  }
}

// " (since 1998-03-27)" of a date as YYYYMMDD.
void appendsince(std::string& text, std::int32_t date) {
  text += " (since ";
  appendnumber(text, date / 10000);
  text += '-';
  text += twodigits(date / 100 % 100);
  text += '-';
  text += twodigits(date % 100);
  text += ')';
}

// What --all puts behind an accepted finding.
std::string_view acceptedmark(std::string_view text) {
  return text.empty() || text.back() != ' ' ? " [accepted]" : "[accepted]";
}

std::int64_t countunaccepted(std::span<const ReportItem> items) {
  return static_cast<std::int64_t>(
      std::count_if(items.begin(), items.end(), [](const ReportItem& item) { return !item.accepted; }));
}

// The lines of items[begin, end) under their headings (the item before
// begin says which are due); a new one has "+ " in front, and one with a
// first-seen date in since has it behind.
void appendgrouped(std::string& text, std::span<const ReportItem> items, std::size_t begin, std::size_t end,
                   std::span<const std::int32_t> since) {
  const EntryPosition* previous = begin > 0 ? &items[begin - 1].position : nullptr;
  for (std::size_t i = begin; i < end; ++i) {
    if (i % interruptinterval == 0) stopifinterrupted();
    const ReportItem& item = items[i];
    const EntryPosition& p = item.position;
    bool above = previous == nullptr || p.zone != previous->zone;
    if (above) {
      text += "----\nZone ";
      appendlevels(text, p, 1);
      text += '\n';
    }
    if (p.region != 0 && (above || p.region != previous->region)) {
      above = true;
      text += "------\nRegion ";
      appendlevels(text, p, 2);
      text += '\n';
    }
    if (p.host != 0 && (above || p.host != previous->host)) {
      above = true;
      text += "----\nHost ";
      appendlevels(text, p, 3);
      text += '\n';
    }
    if (p.hub != 0 && (above || p.hub != previous->hub)) {
      text += "----\nHub ";
      appendlevels(text, p, 4);
      text += '\n';
    }
    if (item.isnew) text += "+ ";
    appendnumber(text, p.zone);
    text += ':';
    appendnumber(text, p.net);
    text += '/';
    appendnumber(text, p.node);
    text += ' ';
    text += item.text;
    if (item.accepted) text += acceptedmark(item.text);
    if (i < since.size() && since[i] > 0) appendsince(text, since[i]);
    text += '\n';
    previous = &p;
  }
}

// The findings under their headings, a piece at a time: a report may hold a
// line per entry, and a write per line cost more than the line. When
// threaded the pieces are made on the jobs' threads while the ones before
// are written.
void writegrouped(ReportWriter& out, std::span<const ReportItem> items, std::span<const std::int32_t> since = {},
                  bool threaded = false) {
  // About 256 KiB of lines.
  constexpr std::size_t piece = 4096;
  const auto make = [&](std::size_t begin, std::size_t end, std::string& text) {
    appendgrouped(text, items, begin, end, since);
  };
  if (threaded) {
    makeinbatches(items.size(), piece, make, [&](std::span<const std::string> batch) { out.putbatch(batch); });
    return;
  }
  std::string text;
  for (std::size_t begin = 0; begin < items.size(); begin += piece) {
    text.clear();
    make(begin, std::min(items.size(), begin + piece), text);
    out.put(text);
  }
}

// The findings on the nodelist as a whole, in the order they were made, a
// new one with "+ " in front; below them, not counted, the note of a
// comparison that found no earlier list. Accepted ones (--all) are marked
// and not counted.
void writelistfindings(ReportWriter& out, std::span<const ReportItem> items, bool noearlierlist) {
  out.put("Nodelist as a whole:    " + std::to_string(countunaccepted(items)) + " errors.\n\n");
  for (const ReportItem& item : items) {
    std::string line = item.isnew ? "+ " : "";
    line += item.text;
    if (item.accepted) line += acceptedmark(item.text);
    out.put(line + "\n");
  }
  if (noearlierlist)
    out.put(items.empty() ? "No earlier list to compare with.\n" : "\nNo earlier list to compare with.\n");
  out.put("\n");
}

void writeerrors(ReportWriter& out, std::span<const ReportItem> items, bool threaded = false) {
  out.put("Errors: \n\n");
  writegrouped(out, items, {}, threaded);
}

// The previous list's findings that are gone, after the findings and
// grouped like them.
void writefixed(ReportWriter& out, const Settings& settings, const ReportChanges& changes) {
  std::vector<ReportItem> fixed = changes.fixed;
  const std::vector<ReportItem> list = takelistfindings(fixed);
  keepinrange(fixed, settings);
  out.put("\nFixed since the list of " + changes.previousdate + ":    " + std::to_string(list.size() + fixed.size()) +
          " errors.\n\n");
  for (const ReportItem& item : list) out.put(std::string(item.text.view()) + "\n");
  writegrouped(out, fixed);
}

}  // namespace

std::string rangetext(std::int32_t zone, std::int32_t region, std::int32_t host, std::int32_t hub) {
  if (zone == -1) return "all Zones, Regions, Hosts and Hubs: ";
  std::string text = "Zone " + std::to_string(zone);
  if (region != -1) text += ", Region " + std::to_string(region);
  if (host != -1) text += ", Host " + std::to_string(host);
  if (hub != -1) text += ", Hub " + std::to_string(hub);
  return text + ": ";
}

std::string reporttimestamp(const std::tm& t) {
  static const char* const weekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const std::string day = std::to_string(t.tm_mday);
  return std::string(weekdays[std::clamp(t.tm_wday, 0, 6)]) + " " + months[std::clamp(t.tm_mon, 0, 11)] + " " +
         (day.size() < 2 ? " " : "") + day + " " + twodigits(t.tm_hour) + ":" + twodigits(t.tm_min) + ":" +
         twodigits(t.tm_sec) + " " + std::to_string(t.tm_year + 1900) + "\n";
}

AtPath choosereportfile(const AtPath& resultsdir, const std::string& nodelistpath) {
  const std::size_t slash = nodelistpath.rfind('/');
  const std::string stem = (slash == std::string::npos ? nodelistpath : nodelistpath.substr(slash + 1)) + ".";
  for (long n = 0;; ++n) {
    AtPath path = inpath(resultsdir, stem + std::to_string(n));
    // Anything of that name, even a dangling link, keeps its number.
    if (!pathexists(path) && !pathexists(jsonreportpath(path)) && !pathexists(netreportsdir(path)) &&
        !pathexists(htmlreportpath(path)))
      return path;
  }
}

std::string choosereportfilename(const AtPath& resultsdir, const std::string& nodelistpath) {
  return choosereportfile(resultsdir, nodelistpath).path;
}

std::string jsonreportpath(const std::string& reportpath) { return reportpath + ".json"; }

std::string netreportsdir(const std::string& reportpath) { return reportpath + ".nets"; }

AtPath jsonreportpath(const AtPath& reportpath) { return withsuffix(reportpath, ".json"); }

AtPath netreportsdir(const AtPath& reportpath) { return withsuffix(reportpath, ".nets"); }

AtPath htmlreportpath(const AtPath& reportpath) { return withsuffix(reportpath, ".html"); }

AtPath temporaryreportpath(const AtPath& reportpath) {
  const std::size_t slash = reportpath.name.rfind('/');
  return besidefile(reportpath, "." + reportpath.name.substr(slash == std::string::npos ? 0 : slash + 1) + ".tmp");
}

std::string temporaryreportpath(const std::string& reportpath) {
  const std::size_t slash = reportpath.rfind('/');
  const std::size_t name = slash == std::string::npos ? 0 : slash + 1;
  return reportpath.substr(0, name) + "." + reportpath.substr(name) + ".tmp";
}

WrittenReport writereport(const Settings& settings, const ReportSubject& subject, Findings& findings,
                          const AtPath& resultsdir, bool listaccepted) {
  std::vector<ReportItem> items = readreportitems(findings);
  ReportAccepted accepted{takeaccepted(items, settings.accepted), listaccepted};
  const std::int64_t total = findings.count - static_cast<std::int64_t>(accepted.items.size());
  return writereport(settings, subject, std::move(items), total, nullptr, resultsdir, std::move(accepted));
}

namespace {

// The report of the arranged items written under the temporary name and
// put at place, which is returned with what it lists.
WrittenReport writearranged(const Settings& settings, const ReportSubject& subject, ArrangedItems& arranged,
                            std::int64_t total, const ReportChanges* changes, const AtPath& resultsdir,
                            std::string_view acceptedtext, bool threaded) {
  // A note of the report, not a finding: the findings and the total know nothing of it.
  const bool noearlierlist = changes != nullptr && !changes->compared;
  // Written under a temporary name and renamed once it is whole and on the
  // disk: a report under its final name is never cut.
  const AtPath place = choosereportfile(resultsdir, subject.filename.empty() ? subject.nodelistpath : subject.filename);
  const std::string& path = place.path;
  TemporaryFile temporary(temporaryreportpath(place));
  // What a killed run left there goes; a link planted there is not followed.
  File file = createworkfile(temporary.path());
  if (!file) fatal("Could not create report file.", path);
  ReportWriter out(file.get());
  writeheader(out, subject, total, acceptedtext, changes);
  if (!arranged.list.empty() || noearlierlist) writelistfindings(out, arranged.list, noearlierlist);
  const std::int64_t listed = countunaccepted(arranged.entries);
  out.put("Report for " +
          rangetext(settings.resultzone, settings.resultregion, settings.resulthost, settings.resulthub) + "   " +
          std::to_string(listed) + " errors.\n\n");
  if (!arranged.entries.empty()) writeerrors(out, arranged.entries, threaded);
  if (changes != nullptr && changes->compared) writefixed(out, settings, *changes);
  stopifinterrupted();

  const bool synced = !out.failed() && syncfile(file.get()) && !std::ferror(file.get());
  const bool closed = std::fclose(file.release()) == 0;
  if (!synced || !closed || !linkfile(temporary.path(), place)) fatal("Could not write report file.", path);
  temporary.keep();
  const std::int64_t listedall = countunaccepted(arranged.list) + listed;
  return WrittenReport{path, place, listedall, total, {}};
}

}  // namespace

WrittenReport writereport(const Settings& settings, const ReportSubject& subject, std::vector<ReportItem> items,
                          std::int64_t total, const ReportChanges* changes, const AtPath& resultsdir,
                          ReportAccepted accepted, bool threaded,
                          const std::function<void(const ArrangedItems&)>& beside) {
  const std::string acceptedtext =
      acceptedline(settings, static_cast<std::int64_t>(accepted.items.size()), accepted.listed);
  ArrangedItems arranged = arrangeitems(settings, std::move(items), std::move(accepted), threaded);
  WrittenReport written;
  const auto write = [&] {
    written = writearranged(settings, subject, arranged, total, changes, resultsdir, acceptedtext, threaded);
  };
  if (beside)
    besides(threaded, write, [&] { beside(arranged); });
  else
    write();
  written.items = std::move(arranged);
  return written;
}

bool writereporttext(std::FILE* file, const ReportSubject& subject, std::int64_t total, std::string_view range,
                     std::span<const ReportItem> items) {
  ReportWriter out(file);
  writeheader(out, subject, total, "", nullptr);
  out.put("Report for " + std::string(range) + "   " + std::to_string(countunaccepted(items)) + " errors.\n\n");
  if (!items.empty()) writeerrors(out, items);
  stopifinterrupted();
  return !out.failed();
}

std::string reportheadtext(const ReportSubject& subject) {
  std::string text;
  text.reserve(256 + subject.nodelistpath.size() + subject.idline.size());
  text += rule;
  text += "Report file Zorvane - FTN Nodelist Auditor\n";
  text += rule;
  text += "\nDate/Time:   ";
  text += reporttimestamp(localnow());
  text += "Nodelist:    ";
  text += subject.nodelistpath;
  text += "\nNodelist-ID: ";
  text += subject.idline;
  text += "\n\n";
  return text;
}

bool writegroupedtext(std::FILE* file, std::span<const ReportItem> items, std::span<const std::int32_t> since) {
  ReportWriter out(file);
  writegrouped(out, items, since);
  return !out.failed();
}
