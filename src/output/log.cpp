#include "output/log.h"

#include <cstdio>

#include "output/console.h"
#include "platform/filelock.h"
#include "platform/localtime.h"

bool openlog(Log& log, const std::string& programdir) {
  log.path = programdir + "ZORVN.log";
  log.file = openfile(log.path, "a");
  if (!log.file) {
    writeconsole(Stream::err, "Could not open log file.\n");
    return false;
  }
  return true;
}

bool locklog(Log& log) { return log.file && lockexclusive(log.file.get()); }

void writelog(Log& log, std::string_view mark, std::string_view message, std::string_view text) {
  std::FILE* file = log.file.get();
  if (file == nullptr) return;
  const std::tm t = localnow();
  char stamp[64];
  std::snprintf(stamp, sizeof stamp, "%02i.%02i.%04i %02i:%02i:%02i", t.tm_mday, t.tm_mon + 1, t.tm_year + 1900,
                t.tm_hour, t.tm_min, t.tm_sec);
  std::fprintf(file, "%.*s  %s %.*s %.*s\n", static_cast<int>(mark.size()), mark.data(), stamp,
               static_cast<int>(message.size()), message.data(), static_cast<int>(text.size()), text.data());
  std::fflush(file);
}

void writelogbreak(Log& log) {
  if (log.file) std::fputs("\n", log.file.get());
}
