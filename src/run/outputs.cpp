#include "run/outputs.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "output/console.h"
#include "output/fatal.h"
#include "platform/fileinfo.h"
#include "report/netreports.h"
#include "report/report.h"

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

}  // namespace

OutputChoice chooseoutputs(const Options& options, const Settings& settings, const Directory& programdir) {
  OutputChoice choice;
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
  if (choice.nets) {
    // The findings about the list stay in the full report: they belong to
    // no net.
    std::vector<ReportItem> entries;
    std::copy_if(report.items.entries.begin(), report.items.entries.end(), std::back_inserter(entries), counts);
    const AtPath dir = netreportsdir(report.file);
    const std::size_t nets = writenetreports(subject, entries, dir);
    if (!quiet) showmessage("Net reports written to " + dir.path + "/ (" + std::to_string(nets) + ").");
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
    // One number for the report and what goes with it.
    AtPath path = choice.jsonpath;
    if (choice.jsonplace == JsonPlace::numbered) {
      const std::string& name = subject.filename.empty() ? subject.nodelistpath : subject.filename;
      path = jsonreportpath(report.path.empty() ? choosereportfile(found.resultsdir, name) : report.file);
    }
    writejsonfile(path, choice.jsonplace, items, summary);
    if (!quiet) showmessage("Findings written to " + path.path + ".");
  }
}
