#include "run/outputs.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "output/console.h"
#include "output/fatal.h"
#include "platform/fileinfo.h"
#include "report/htmlpage.h"
#include "report/netreports.h"
#include "report/report.h"
#include "report/season.h"

namespace {

// The report range as resultrange writes it, 0 for any part; empty for the
// whole list.
std::string rangeof(const Settings& s) {
  if (s.resultzone == -1) return {};
  std::string text = std::to_string(s.resultzone);
  for (const std::int32_t part : {s.resultregion, s.resulthost, s.resulthub}) {
    text += ':';
    text += std::to_string(part == -1 ? 0 : part);
  }
  return text;
}

// The range line's words without their colon; empty for the whole list.
std::string rangetextof(const Settings& s) {
  if (s.resultzone == -1) return {};
  std::string text = rangetext(s.resultzone, s.resultregion, s.resulthost, s.resulthub);
  return text.substr(0, text.size() - 2);
}

// The items the page lists, none accepted, with their first-seen dates.
struct HtmlItems {
  std::vector<ReportItem> list;
  std::vector<ReportItem> entries;
  Season season;
};

HtmlItems htmlitemsof(const ArrangedItems& items, const Season& season) {
  HtmlItems page;
  page.season.on = season.on;
  page.season.date = season.date;
  page.season.points = season.points;
  const auto take = [&](const std::vector<ReportItem>& from, const std::vector<SeasonDate>& since,
                        std::vector<ReportItem>& to, std::vector<SeasonDate>& tosince) {
    for (std::size_t k = 0; k < from.size(); ++k) {
      if (from[k].accepted) continue;
      to.push_back(from[k]);
      if (k < since.size()) tosince.push_back(since[k]);
    }
  };
  take(items.list, season.listsince, page.list, page.season.listsince);
  take(items.entries, season.entrysince, page.entries, page.season.entrysince);
  return page;
}

// Where a file the command line (given) or a key (key, from the program
// directory) names is written, as for the JSON Lines.
void choosefile(const std::optional<std::string>& given, const std::string& key, const Directory& programdir,
                bool& chosen, AtPath& path, JsonPlace& place) {
  if (given) {
    chosen = true;
    const bool inplace = isspecialfile(*given);
    path = inplace ? *given : linkedpath(*given);
    path.path = *given;
    place = inplace ? JsonPlace::inplace : JsonPlace::replaced;
  } else if (!key.empty()) {
    chosen = true;
    if (key == "results" || key == "results/") {
      place = JsonPlace::numbered;
      return;
    }
    path = key.front() == '/' ? AtPath(key) : AtPath(programdir, key);
    const bool special = !issymboliclink(path) && isspecialfile(path);
    place = special ? JsonPlace::inplace : JsonPlace::replaced;
  }
}

}  // namespace

OutputChoice chooseoutputs(const Options& options, const Settings& settings, const Directory& programdir) {
  OutputChoice choice;
  choosefile(options.html, settings.htmlfile, programdir, choice.html, choice.htmlpath, choice.htmlplace);
  choice.nets = options.splitnets || settings.splitnets;
  choice.report = settings.keepresult || choice.nets;
  if (options.json) {
    const std::string& path = *options.json;
    if (path == "-") {
      choice.json = JsonTarget::standardoutput;
      return choice;
    }
    choice.json = JsonTarget::file;
    // What the user named is written as the shell would: a pipe, a device
    // (/dev/stdout) or a terminal in place; a file is replaced whole, never
    // rewritten (a hard link to it keeps the old text), and the file a
    // link leads to is the one replaced.
    const bool inplace = isspecialfile(path);
    choice.jsonpath = inplace ? path : linkedpath(path);
    choice.jsonpath.path = path;
    choice.jsonplace = inplace ? JsonPlace::inplace : JsonPlace::replaced;
  } else if (!settings.jsonfile.empty()) {
    const std::string& value = settings.jsonfile;
    choice.json = JsonTarget::file;
    if (value == "results" || value == "results/") {
      choice.jsonplace = JsonPlace::numbered;
      return choice;
    }
    choice.jsonpath = value.front() == '/' ? AtPath(value) : AtPath(programdir, value);
    // A link is replaced, never written through, as every file of the
    // program directory; a pipe or a device is no file to replace.
    const bool special = !issymboliclink(choice.jsonpath) && isspecialfile(choice.jsonpath);
    choice.jsonplace = special ? JsonPlace::inplace : JsonPlace::replaced;
  }
  return choice;
}

void writeotheroutputs(const OutputChoice& choice, const Settings& settings, const OutputFindings& found,
                       const WrittenReport& report, std::FILE* standardoutput, bool quiet) {
  const ReportSubject& subject = found.subject;
  const auto counts = [](const ReportItem& item) { return !item.accepted; };
  // Shown by the per-net reports and the page alone: made for them only
  // (3 ms on one thread at 1,000,000 entries).
  const bool seasoned = (choice.nets || choice.html) && found.check != nullptr && found.changes != nullptr;
  const Season season = seasoned ? seasonof(*found.check, *found.changes, report.items, found.total) : Season{};
  if (choice.nets) {
    // The findings about the list stay in the full report: they belong to
    // no net.
    std::vector<ReportItem> entries;
    std::vector<SeasonDate> since;
    for (std::size_t k = 0; k < report.items.entries.size(); ++k) {
      if (!counts(report.items.entries[k])) continue;
      entries.push_back(report.items.entries[k]);
      if (!season.entrysince.empty()) since.push_back(season.entrysince[k]);
    }
    const AtPath dir = netreportsdir(report.file);
    const std::size_t nets =
        writenetreports(subject, settings, NetReportInput{found.nets, entries, since, found.changes}, dir);
    if (!quiet) showmessage("Net reports written to " + dir.path + "/ (" + std::to_string(nets) + ").");
  }
  // One number for the report and what goes with it.
  const std::string& name = subject.filename.empty() ? subject.nodelistpath : subject.filename;
  const bool needsnumber = (choice.html && choice.htmlplace == JsonPlace::numbered) ||
                           (choice.json == JsonTarget::file && choice.jsonplace == JsonPlace::numbered);
  const AtPath numbered = report.path.empty() && needsnumber ? choosereportfile(found.resultsdir, name) : report.file;
  if (choice.html) {
    HtmlItems page = htmlitemsof(report.items, season);
    const std::vector<ReportItem> fixed = fixedentries(settings, found.changes);
    const NetDirectory none;
    const std::vector<NetRow> rows =
        netindex(found.nets != nullptr ? *found.nets : none, settings, page.entries, fixed);
    HtmlInput input{subject,
                    found.date,
                    found.total,
                    found.accepted,
                    rangetextof(settings),
                    page.list,
                    page.entries,
                    rows,
                    fixed,
                    found.changes,
                    found.changes != nullptr ? &page.season : nullptr};
    const AtPath path = choice.htmlplace == JsonPlace::numbered ? htmlreportpath(numbered) : choice.htmlpath;
    writehtmlfile(path, choice.htmlplace, input);
    if (!quiet) showmessage("Page written to " + path.path + ".");
  }
  if (choice.json == JsonTarget::none) return;
  std::vector<ReportItem> items;
  items.reserve(report.items.list.size() + report.items.entries.size());
  std::copy_if(report.items.list.begin(), report.items.list.end(), std::back_inserter(items), counts);
  std::copy_if(report.items.entries.begin(), report.items.entries.end(), std::back_inserter(items), counts);
  JsonSummary summary{subject.nodelistpath, found.date, found.total, rangeof(settings)};
  if (found.changes != nullptr) {
    summary.comparison = true;
    summary.compared = found.changes->compared;
    summary.added = found.changes->added;
    summary.fixed = static_cast<std::int64_t>(found.changes->fixed.size());
  }
  if (choice.json == JsonTarget::standardoutput) {
    const bool sent =
        standardoutput != nullptr && writejsonlines(standardoutput, items, summary) && std::fflush(standardoutput) == 0;
    if (!sent) {
      // A signal ends the wait for a reader that stopped reading.
      stopifinterrupted();
      fatal("Could not write JSON file.", "-");
    }
  } else if (choice.json == JsonTarget::file) {
    const AtPath path = choice.jsonplace == JsonPlace::numbered ? jsonreportpath(numbered) : choice.jsonpath;
    writejsonfile(path, choice.jsonplace, items, summary);
    if (!quiet) showmessage("Findings written to " + path.path + ".");
  }
}
