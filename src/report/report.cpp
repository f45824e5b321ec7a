#include "report/report.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "common/text.h"
#include "output/fatal.h"
#include "platform/atomicreplace.h"
#include "platform/createfile.h"
#include "platform/file.h"
#include "platform/fileinfo.h"
#include "platform/localtime.h"
#include "platform/textfile.h"

namespace {

const char* const rule = "----------------------------------------\n";

// How many items the report reads or writes between two looks at whether
// the run was interrupted.
constexpr std::size_t interruptinterval = 4096;

// The report's temporary file, removed unless it was renamed into place:
// a failed or interrupted run leaves no part of a report behind.
class TemporaryReport {
 public:
  explicit TemporaryReport(std::string path) : path_(std::move(path)) {}
  ~TemporaryReport() {
    if (!path_.empty()) std::remove(path_.c_str());
  }
  TemporaryReport(const TemporaryReport&) = delete;
  TemporaryReport& operator=(const TemporaryReport&) = delete;
  const std::string& path() const { return path_; }
  void keep() { path_.clear(); }

 private:
  std::string path_;
};

std::string twodigits(int n) {
  return std::string(1, static_cast<char>('0' + n / 10)) + static_cast<char>('0' + n % 10);
}

// Writes the report's text and remembers whether every write arrived.
class ReportWriter {
 public:
  explicit ReportWriter(std::FILE* file) : file_(file) {}
  void put(std::string_view text) {
    if (std::fwrite(text.data(), 1, text.size(), file_) != text.size()) failed_ = true;
  }
  bool failed() const { return failed_; }

 private:
  std::FILE* file_;
  bool failed_ = false;
};

bool inrange(const ReportItem& item, const Settings& s) {
  if (s.resultzone == -1) return true;
  const EntryPosition& p = item.position;
  return p.zone == s.resultzone && (s.resultregion == -1 || p.region == s.resultregion) &&
         (s.resulthost == -1 || p.host == s.resulthost) && (s.resulthub == -1 || p.hub == s.resulthub);
}

// At most `count` lines of Result, each read whole.
std::vector<ReportItem> readitems(std::int64_t count, const std::string& path) {
  std::vector<ReportItem> items;
  TextReader result;
  if (!result.open(path)) fatal("Could not read work file.", path);
  std::string line;
  while (static_cast<std::int64_t>(items.size()) < count && result.readline(line)) {
    if (items.size() % interruptinterval == 0) stopifinterrupted();
    items.push_back(parsereportitem(line));
  }
  return items;
}

void writeheader(ReportWriter& out, const ReportSubject& subject, std::int64_t errors) {
  out.put(rule);
  out.put("Report file Zorvane - FTN Nodelist Auditor\n");
  out.put(rule);
  out.put("\n");
  out.put("Date/Time:   " + reporttimestamp(localnow()));
  out.put("Nodelist:    " + subject.nodelistpath + "\n");
  out.put("Nodelist-ID: " + subject.idline + "\n\n");
  out.put("Total number of errors in nodelist: " + std::to_string(errors) + "\n");
  out.put(rule);
  out.put("\n\n");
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

void writeerrors(ReportWriter& out, std::span<const ReportItem> items) {
  out.put("Errors: \n\n");
  const EntryPosition* previous = nullptr;
  std::string text;  // one buffer for every line: a report may hold a line per entry
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i % interruptinterval == 0) stopifinterrupted();
    const ReportItem& item = items[i];
    const EntryPosition& p = item.position;
    text.clear();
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
    appendnumber(text, p.zone);
    text += ':';
    appendnumber(text, p.net);
    text += '/';
    appendnumber(text, p.node);
    text += ' ';
    text += reporttext(item);
    text += '\n';
    out.put(text);
    previous = &p;
  }
}

}  // namespace

std::string_view reporttext(const ReportItem& item) {
  std::string_view text = std::string_view(item.text).substr(0, item.textsize);
  if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
  return text;
}

std::string rangetext(std::int32_t zone, std::int32_t region, std::int32_t host, std::int32_t hub) {
  if (zone == -1) return "all Zones, Regions, Hosts and Hubs: ";
  std::string text = "Zone " + std::to_string(zone);
  if (region != -1) text += ", Region " + std::to_string(region);
  if (host != -1) text += ", Host " + std::to_string(host);
  if (hub != -1) text += ", Hub " + std::to_string(hub);
  return text + ": ";
}

ReportItem parsereportitem(std::string_view line) {
  ReportItem item;
  EntryPosition& p = item.position;
  p.zone = readinteger(line);
  std::size_t at = 0;
  for (std::int32_t* field : {&p.region, &p.host, &p.hub, &p.net}) {
    at = line.find(':', at);
    if (at == std::string_view::npos) return item;
    *field = readinteger(line.substr(++at));
  }
  at = line.find('/', at);
  if (at == std::string_view::npos) return item;
  p.node = readinteger(line.substr(++at));
  at = line.find('/', at);
  if (at == std::string_view::npos) return item;
  p.keyword = static_cast<Keyword>(readinteger(line.substr(++at)));
  at = line.find(' ', at);
  if (at == std::string_view::npos) return item;
  item.text = line.substr(at + 1);
  item.textsize = splitrecordtext(item.text).text.size();
  return item;
}

bool reportitembefore(const ReportItem& a, const ReportItem& b) {
  const EntryPosition& p = a.position;
  const EntryPosition& q = b.position;
  const auto key = [](const EntryPosition& e) { return std::tie(e.zone, e.region, e.host, e.hub, e.net, e.node); };
  if (key(p) != key(q)) return key(p) < key(q);
  // std::string_view orders its characters as unsigned bytes.
  return reporttext(a) < reporttext(b);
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

std::string choosereportfilename(const std::string& resultsdir, const std::string& nodelistpath) {
  const std::size_t slash = nodelistpath.rfind('/');
  const std::string stem =
      resultsdir + "/" + (slash == std::string::npos ? nodelistpath : nodelistpath.substr(slash + 1)) + ".";
  for (long n = 0;; ++n) {
    std::string path = stem + std::to_string(n);
    // Anything of that name, even a dangling link, keeps its number.
    if (!pathexists(path) && !pathexists(jsonreportpath(path)) && !pathexists(netreportsdir(path))) return path;
  }
}

std::string jsonreportpath(const std::string& reportpath) { return reportpath + ".json"; }

std::string netreportsdir(const std::string& reportpath) { return reportpath + ".nets"; }

std::string temporaryreportpath(const std::string& reportpath) {
  const std::size_t slash = reportpath.rfind('/');
  const std::size_t name = slash == std::string::npos ? 0 : slash + 1;
  return reportpath.substr(0, name) + "." + reportpath.substr(name) + ".tmp";
}

std::vector<ReportItem> readreportitems(const Settings& settings, Findings& findings) {
  std::vector<ReportItem> items;
  if (findings.count > 0) items = readitems(findings.count, findings.path);
  std::erase_if(items, [&](const ReportItem& item) { return !inrange(item, settings); });
  stopifinterrupted();
  std::stable_sort(items.begin(), items.end(), reportitembefore);
  stopifinterrupted();
  return items;
}

bool writereporttext(std::FILE* file, const ReportSubject& subject, std::int64_t total, std::string_view range,
                     std::span<const ReportItem> items) {
  ReportWriter out(file);
  writeheader(out, subject, total);
  out.put("Report for " + std::string(range) + "   " + std::to_string(items.size()) + " errors.\n\n");
  if (!items.empty()) writeerrors(out, items);
  stopifinterrupted();
  return !out.failed();
}

void writereportfile(const std::string& path, const ReportSubject& subject, std::int64_t total, std::string_view range,
                     std::span<const ReportItem> items) {
  // Written under a temporary name and renamed once it is whole and on the
  // disk: a report under its final name is never cut.
  TemporaryReport temporary(temporaryreportpath(path));
  // What a killed run left there goes; a link planted there is not followed.
  File file = createworkfile(temporary.path());
  if (!file) fatal("Could not create report file.", path);
  const bool written = writereporttext(file.get(), subject, total, range, items);
  const bool synced = written && syncfile(file.get()) && !std::ferror(file.get());
  const bool closed = std::fclose(file.release()) == 0;
  if (!synced || !closed || !publishfile(temporary.path(), path)) fatal("Could not write report file.", path);
  temporary.keep();
}

WrittenReport writereport(const Settings& settings, const ReportSubject& subject, Findings& findings,
                          const std::string& resultsdir) {
  const std::vector<ReportItem> items = readreportitems(settings, findings);
  std::string path = choosereportfilename(resultsdir, subject.nodelistpath);
  writereportfile(path, subject, findings.count,
                  rangetext(settings.resultzone, settings.resultregion, settings.resulthost, settings.resulthub),
                  items);
  return WrittenReport{path, static_cast<std::int64_t>(items.size())};
}
