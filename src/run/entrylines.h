// The entries as they stand in the list, for the outputs that show them
// (the JSON Lines' "entry"): after the run, the lines the items name are
// read once more from where the list came from (a file from its start on
// the descriptor the run read, an archive's member streamed again,
// standard input from what was kept of it), and only they are kept. What
// is held grows with the findings' lines, not with the list.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "report/report.h"
#include "run/programfiles.h"

// The lines kept: numbers rising, each line's text in one of the chunks,
// which never move once filled (no copy of the whole when they grow).
struct EntryLines {
  std::vector<std::int64_t> numbers;
  std::vector<std::string_view> texts;
  std::vector<std::string> chunks;
  // The text of line number, empty when it was not kept.
  std::string_view line(std::int64_t number) const;
};

// The lines of the entry items among items, read again through files:
// none when the list cannot be read again (what standard input gave was
// not kept, the file is gone). Fatal when the run is interrupted.
EntryLines readentrylines(ProgramFiles& files, std::span<const ReportItem> items);
// Sets each entry item's entry to its line, viewing lines, which must
// outlive the items.
void giveentries(std::vector<ReportItem>& items, const EntryLines& lines);
