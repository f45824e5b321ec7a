// The outputs of a run's findings besides the console, as the command line and
// the configuration ask for them: the report (keepresult), the per-net
// reports beside it (--split-nets, splitnets) and the JSON Lines (--json,
// jsonfile).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "config/settings.h"
#include "nodelist/nodelistdate.h"
#include "output/findings.h"
#include "report/jsonlines.h"
#include "report/report.h"
#include "run/options.h"

enum class JsonTarget { none, standardoutput, file };

struct OutputChoice {
  bool report = false;  // keepresult; the per-net reports bring the report they are named after
  bool nets = false;
  JsonTarget json = JsonTarget::none;
  std::string jsonpath;  // for a file
  JsonPlace jsonplace = JsonPlace::replaced;
};

// The option wins over its key. --json's path is taken as given (from the
// current directory) and a link or a special file there is written
// through; jsonfile's is relative to the program directory (ends in "/"),
// "results" or "results/" meaning the report's name with ".json", and a
// link there is replaced, never written through.
OutputChoice chooseoutputs(const Options& options, const Settings& settings, const std::string& programdir);

// What the run found, for the outputs beside the report.
struct OutputFindings {
  ReportSubject subject;
  NodelistDate date;
  std::int64_t total = 0;                  // the header's total: none accepted
  const ReportChanges* changes = nullptr;  // the comparison, when on
  std::string resultsdir;
};

// Writes the per-net reports beside the report and the JSON Lines that
// choice asks for, from the items the report lists (report.items; without
// a report, arranged the same way), each followed by its console line
// unless quiet; standardoutput is the JSON Lines' stream for
// JsonTarget::standardoutput (nothing: it could not be taken). Accepted
// findings are in neither, even with --all: they never count. Fatal when
// one cannot be written; what was written before stays.
void writeotheroutputs(const OutputChoice& choice, const Settings& settings, const OutputFindings& found,
                       const WrittenReport& report, std::FILE* standardoutput, bool quiet);
