/*
 * Opens the log for appending, locks it and writes one stamped line per call; openlog has to
 * succeed before lockprogramdir, which takes the descriptor of that same handle, while writelog
 * accepts a null handle and writes nothing.
 */
#include "run/log.h"

#include <sys/file.h>

#include <cstdio>
#include <ctime>

int openlog(ProgramFiles& files) {
  files.logpath = files.programdir + "ZORVN.log";
  files.logfile = openfile(files.logpath, "a");
  if (!files.logfile) {
    std::printf("%s\n", "Could not open log file.");
    return 1;
  }
  return 0;
}

void writelog(std::FILE* logfile, std::string_view mark, std::string_view message, std::string_view text) {
  if (logfile == nullptr) return;
  const std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  char stamp[64];
  std::snprintf(stamp, sizeof stamp, "%02i.%02i.%04i %02i:%02i:%02i", t.tm_mday, t.tm_mon + 1, t.tm_year + 1900,
                t.tm_hour, t.tm_min, t.tm_sec);
  std::fprintf(logfile, "%.*s  %s %.*s %.*s\n", static_cast<int>(mark.size()), mark.data(), stamp,
               static_cast<int>(message.size()), message.data(), static_cast<int>(text.size()), text.data());
  // Flushed after each line, so a run that dies early keeps what it logged.
  std::fflush(logfile);
}

bool lockprogramdir(ProgramFiles& files) { return ::flock(::fileno(files.logfile.get()), LOCK_EX | LOCK_NB) == 0; }
