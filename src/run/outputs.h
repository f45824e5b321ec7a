// The outputs of a run's findings besides the console, as the command line and
// the configuration ask for them: the report (keepresult), the per-net
// reports beside it (--split-nets, splitnets), the JSON Lines (--json,
// jsonfile) and the HTML page (--html, htmlfile).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "config/settings.h"
#include "nodelist/nodelistdate.h"
#include "output/findings.h"
#include "report/changes.h"
#include "report/jsonlines.h"
#include "report/netdirectory.h"
#include "report/report.h"
#include "run/options.h"

enum class JsonTarget { none, standardoutput, file };

struct OutputChoice {
  bool report = false;  // keepresult; the per-net reports bring the report they are named after
  bool nets = false;
  JsonTarget json = JsonTarget::none;
  AtPath jsonpath;  // for a file
  JsonPlace jsonplace = JsonPlace::replaced;
  bool html = false;  // --html, htmlfile
  AtPath htmlpath;
  JsonPlace htmlplace = JsonPlace::replaced;
};

// The option wins over its key; --html and htmlfile as --json and
// jsonfile, "results/" giving NAME.n.html. --json's path is taken as given (from the
// current directory): a FIFO, a device or a terminal there (links
// followed) is written in place as the shell's ">" would, anything else
// through a temporary name, at the end of the links there (the link
// stays, its file is replaced); jsonfile's is relative to the program
// directory (held open), "results" or "results/" meaning the report's name
// with ".json", and a link there is replaced, never written through.
OutputChoice chooseoutputs(const Options& options, const Settings& settings, const Directory& programdir);

// What the run found, for the outputs beside the report.
struct OutputFindings {
  ReportSubject subject;
  NodelistDate date;
  std::int64_t total = 0;                  // the header's total: none accepted
  const ReportChanges* changes = nullptr;  // the comparison, when on
  const ChangeCheck* check = nullptr;      // what it read of the history, when on
  const NetDirectory* nets = nullptr;      // the list's nets, for the per-net outputs
  std::int64_t accepted = 0;               // findings [accepted] took out
  AtPath resultsdir;
};

// Writes the per-net reports beside the report, the JSON Lines and the
// HTML page that choice asks for, from the items the report lists (report.items; without
// a report, arranged the same way), each followed by its console line
// unless quiet; standardoutput is the JSON Lines' stream for
// JsonTarget::standardoutput (nothing: it could not be taken). Accepted
// findings are in neither, even with --all: they never count. Fatal when
// one cannot be written; what was written before stays.
void writeotheroutputs(const OutputChoice& choice, const Settings& settings, const OutputFindings& found,
                       const WrittenReport& report, std::FILE* standardoutput, bool quiet);
