// The check of one nodelist behind one call: its lines read once, every
// per-entry step for each entry, the checks of the list as a whole, the
// final steps and the hold/down update; on one thread or on the jobs'
// threads, with the same result either way. Every thread, lock and queue
// is private to the engine.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "checks/holddown.h"
#include "config/settings.h"
#include "engine/steps.h"
#include "nodelist/listdigest.h"
#include "nodelist/nodelistdate.h"
#include "output/findings.h"
#include "output/log.h"
#include "platform/directory.h"
#include "platform/textfile.h"

// What the engine reads.
struct EngineInput {
  const Settings& settings;
  TextReader& nodelist;
  bool inarchive = false;         // a member: read on to its end, so that libarchive checks its CRC
  const std::string& path;        // named when the list cannot be read
  const std::string& reportname;  // the list's own name, which the day number is checked against
  const AtPath& holddownpath;
  std::int32_t today = 0;  // the day count of today, for the day number
  bool quiet = false;      // the identification line not shown on the console
};

// What the engine writes to.
struct EngineOutputs {
  Findings& findings;
  CrossEntryRecords& records;
  Log& log;
  ListDigest* digest = nullptr;  // with checkchanges: of the entry lines
  // Given every entry line as read (before the parser edits it) and its
  // number, in list order and one at a time (not always on the same
  // thread), when set: the per-net outputs note their nets by it.
  std::function<void(std::string_view line, std::int64_t number)> noteline;
};

struct EngineJobs {
  std::size_t threads = 1;
  bool asked = false;  // the command line chose them: threads from the first part line on
};

struct EngineResult {
  NodelistDate date;          // from the identification line, if the first line is one
  std::int64_t entries = 0;   // entry lines read, at least up to the first
  bool rangeheld = false;     // an entry lies in the report range
  bool metincorrect = false;  // a rule value that names no word was met
  // The run took threads (the pipeline, the final steps); false: every
  // step of it is worth no thread, so what runs beside them had better not.
  bool threaded = false;
  // A list that threads pay for, whatever the jobs: what waits for the
  // disk may go beside the work.
  bool large = false;
  HistoryUpdate history;  // of the hold/down update (prepared, not in place)
};

// The default number of threads: the cores this process may run on (its
// affinity mask, as oneTBB counts them), at most 16.
std::size_t defaultjobs();

// afterlines is called once every line is checked and before the final
// steps, with what the lines gave; what it starts may run beside them.
EngineResult checknodelist(const EngineInput& input, const EngineOutputs& outputs, EngineJobs jobs,
                           const std::function<void(const EngineResult&)>& afterlines);
