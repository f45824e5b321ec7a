/*
 * Appends findings to Result through a buffered stream, so a failed write may show only when the
 * stream is flushed.
 */
#include "report/errorrecord.h"

#include <cstdio>

#include "common/fatal.h"

void writeerror(ProgramFiles& files, const EntryPosition& p, std::string_view message,
                std::string_view detail) {
  // A string_view need not end in a null, so %.*s takes each length with its data.
  const int n = std::fprintf(files.resultfile.get(), "%i:%i:%i:%i:%i/%i/%i %.*s %.*s\n", p.zone, p.region,
                             p.host, p.hub, p.net, p.node, p.keyword, static_cast<int>(message.size()),
                             message.data(), static_cast<int>(detail.size()), detail.data());
  if (n < 0) failworkfilewrite(files.resultpath);
}

void flushresult(ProgramFiles& files) {
  // ferror also catches a write that failed earlier; with no Result open there is nothing to
  // flush.
  if (files.resultfile && (std::fflush(files.resultfile.get()) != 0 || std::ferror(files.resultfile.get())))
    failworkfilewrite(files.resultpath);
}
