#include "report/report.h"

#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <string>
#include <tuple>
#include <vector>

#include "common/fatal.h"
#include "common/text.h"
#include "platform/textfile.h"

namespace {

const char* const rule = "----------------------------------------\n";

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

std::string rangetext(const Settings& s) {
  if (s.resultzone == -1) return "all Zones, Regions, Hosts and Hubs: ";
  std::string text = "Zone " + std::to_string(s.resultzone);
  if (s.resultregion != -1) text += ", Region " + std::to_string(s.resultregion);
  if (s.resulthost != -1) text += ", Host " + std::to_string(s.resulthost);
  if (s.resulthub != -1) text += ", Hub " + std::to_string(s.resulthub);
  return text + ": ";
}

bool inrange(const ReportItem& item, const Settings& s) {
  if (s.resultzone == -1) return true;
  return item.zone == s.resultzone && (s.resultregion == -1 || item.region == s.resultregion) &&
         (s.resulthost == -1 || item.host == s.resulthost) && (s.resulthub == -1 || item.hub == s.resulthub);
}

// At most `count` lines of Result, each read whole.
std::vector<ReportItem> readitems(std::int32_t count, const ProgramFiles& files) {
  std::vector<ReportItem> items;
  TextReader result;
  if (!result.open(files.resultpath)) throw FatalError{"Could not read work file.", files.resultpath};
  std::string line;
  while (static_cast<std::int32_t>(items.size()) < count && result.readline(line))
    items.push_back(parsereportitem(line));
  return items;
}

void writeheader(ReportWriter& out, const RunState& state, const ProgramFiles& files) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  out.put(rule);
  out.put("Report file Zorvane - FTN Nodelist Auditor\n");
  out.put(rule);
  out.put("\n");
  out.put("Date/Time:   " + reporttimestamp(local));
  out.put("Nodelist:    " + files.nodelistpath + "\n");
  out.put("Nodelist-ID: " + state.idline + "\n\n");
  out.put("Total number of errors in nodelist: " + std::to_string(state.errors) + "\n");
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
void appendlevels(std::string& text, const ReportItem& item, int levels) {
  const std::int32_t numbers[] = {item.zone, item.region, item.host, item.hub};
  for (int i = 0; i < levels; ++i) {
    if (i > 0) text += ':';
    appendnumber(text, numbers[i]);
  }
}

void writeerrors(ReportWriter& out, const std::vector<ReportItem>& items) {
  out.put("Errors: \n\n");
  const ReportItem* previous = nullptr;
  std::string text;  // one buffer for every line: a report may hold a line per entry
  for (const ReportItem& item : items) {
    text.clear();
    bool above = previous == nullptr || item.zone != previous->zone;
    if (above) {
      text += "----\nZone ";
      appendlevels(text, item, 1);
      text += '\n';
    }
    if (item.region != 0 && (above || item.region != previous->region)) {
      above = true;
      text += "------\nRegion ";
      appendlevels(text, item, 2);
      text += '\n';
    }
    if (item.host != 0 && (above || item.host != previous->host)) {
      above = true;
      text += "----\nHost ";
      appendlevels(text, item, 3);
      text += '\n';
    }
    if (item.hub != 0 && (above || item.hub != previous->hub)) {
      text += "----\nHub ";
      appendlevels(text, item, 4);
      text += '\n';
    }
    appendnumber(text, item.zone);
    text += ':';
    appendnumber(text, item.net);
    text += '/';
    appendnumber(text, item.node);
    text += ' ';
    text += item.text;
    text += '\n';
    out.put(text);
    previous = &item;
  }
}

}  // namespace

ReportItem parsereportitem(std::string_view line) {
  ReportItem item;
  item.zone = readinteger(line);
  std::size_t at = 0;
  for (std::int32_t* field : {&item.region, &item.host, &item.hub, &item.net}) {
    at = line.find(':', at);
    if (at == std::string_view::npos) return item;
    *field = readinteger(line.substr(++at));
  }
  for (std::int32_t* field : {&item.node, &item.keyword}) {
    at = line.find('/', at);
    if (at == std::string_view::npos) return item;
    *field = readinteger(line.substr(++at));
  }
  at = line.find(' ', at);
  if (at != std::string_view::npos) item.text = line.substr(at + 1);
  return item;
}

bool reportitembefore(const ReportItem& a, const ReportItem& b) {
  // std::string orders its characters as unsigned bytes.
  return std::tie(a.zone, a.region, a.host, a.hub, a.net, a.node, a.text) <
         std::tie(b.zone, b.region, b.host, b.hub, b.net, b.node, b.text);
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

void choosereportfilename(ProgramFiles& files) {
  const std::string& path = files.nodelistpath;
  const std::size_t slash = path.rfind('/');
  const std::string stem = files.resultsdir + "/" + (slash == std::string::npos ? path : path.substr(slash + 1)) + ".";
  for (long n = 0;; ++n) {
    files.reportpath = stem + std::to_string(n);
    struct stat st {};
    // Anything of that name, even a dangling link, keeps its number.
    if (::lstat(files.reportpath.c_str(), &st) != 0) return;
  }
}

void writereport(const Settings& settings, const RunState& state, ProgramFiles& files) {
  std::vector<ReportItem> items;
  if (state.errors > 0) items = readitems(state.errors, files);
  std::erase_if(items, [&](const ReportItem& item) { return !inrange(item, settings); });
  std::stable_sort(items.begin(), items.end(), reportitembefore);

  choosereportfilename(files);
  // "x": an existing file is never overwritten.
  files.reportfile = openfile(files.reportpath, "wx");
  if (!files.reportfile) throw FatalError{"Could not create report file.", files.reportpath};
  ReportWriter out(files.reportfile.get());
  writeheader(out, state, files);
  out.put("Report for " + rangetext(settings) + "   " + std::to_string(items.size()) + " errors.\n\n");
  if (!items.empty()) writeerrors(out, items);

  const bool flushed = std::fflush(files.reportfile.get()) == 0 && !std::ferror(files.reportfile.get());
  const bool closed = std::fclose(files.reportfile.release()) == 0;
  if (out.failed() || !flushed || !closed) {
    // A cut report would pass for a complete one.
    std::remove(files.reportpath.c_str());
    throw FatalError{"Could not write report file.", files.reportpath};
  }
}
