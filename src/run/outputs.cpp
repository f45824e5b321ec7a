#include "run/outputs.h"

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

OutputChoice chooseoutputs(const Options& options, const Settings& settings, const std::string& programdir) {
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
    choice.jsonpath = path;
    // What the user named is written as the shell would: a pipe, a device
    // (/dev/stdout) or a link in place; a file is replaced whole.
    const bool inplace = issymboliclink(path) || (pathexists(path) && !isregularfile(path));
    choice.jsonplace = inplace ? JsonPlace::inplace : JsonPlace::replaced;
  } else if (!settings.jsonfile.empty()) {
    const std::string& value = settings.jsonfile;
    choice.json = JsonTarget::file;
    if (value == "results" || value == "results/") {
      choice.jsonplace = JsonPlace::numbered;
      return choice;
    }
    choice.jsonpath = value.front() == '/' ? value : programdir + value;
    // A link is replaced, never written through, as every file of the
    // program directory; a pipe or a device is no file to replace.
    const bool special =
        pathexists(choice.jsonpath) && !issymboliclink(choice.jsonpath) && !isregularfile(choice.jsonpath);
    choice.jsonplace = special ? JsonPlace::inplace : JsonPlace::replaced;
  }
  return choice;
}

std::int64_t writeoutputs(const OutputChoice& choice, const Settings& settings, const std::string& nodelistpath,
                          const NodelistDate& date, Findings& findings, const std::string& resultsdir,
                          std::FILE* standardoutput, bool quiet) {
  if (!choice.report && choice.json == JsonTarget::none) return findings.count;
  const std::vector<ReportItem> items = readreportitems(settings, findings);
  const ReportSubject subject{nodelistpath, date.idline};
  // One number for the report and what goes with it.
  const bool numbered = choice.report || choice.jsonplace == JsonPlace::numbered;
  const std::string reportpath = numbered ? choosereportfilename(resultsdir, nodelistpath) : std::string();
  if (choice.report) {
    writereportfile(reportpath, subject, findings.count,
                    rangetext(settings.resultzone, settings.resultregion, settings.resulthost, settings.resulthub),
                    items);
    if (!quiet) showmessage("Report written to " + reportpath + ".");
  }
  if (choice.nets) {
    const std::string dir = netreportsdir(reportpath);
    const std::size_t nets = writenetreports(subject, items, dir);
    if (!quiet) showmessage("Net reports written to " + dir + "/ (" + std::to_string(nets) + ").");
  }
  const JsonSummary summary{nodelistpath, date, findings.count, rangeof(settings)};
  if (choice.json == JsonTarget::standardoutput) {
    const bool sent =
        standardoutput != nullptr && writejsonlines(standardoutput, items, summary) && std::fflush(standardoutput) == 0;
    if (!sent) fatal("Could not write JSON file.", "-");
  } else if (choice.json == JsonTarget::file) {
    const std::string path = choice.jsonplace == JsonPlace::numbered ? jsonreportpath(reportpath) : choice.jsonpath;
    writejsonfile(path, choice.jsonplace, items, summary);
    if (!quiet) showmessage("Findings written to " + path + ".");
  }
  // Without a report every finding counts as listed.
  return choice.report ? static_cast<std::int64_t>(items.size()) : findings.count;
}
