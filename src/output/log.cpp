/*
 * Writes stamped log lines to a file, or gathers them in memory while the log is holding. writelog
 * escapes message and text so that each call yields exactly one line; writeheldlines passes on
 * lines that are already complete, without escaping or stamping them again.
 */
#include "output/log.h"

#include <cstdio>

#include "output/console.h"
#include "platform/createfile.h"
#include "platform/localtime.h"

namespace {

bool escaped(unsigned char c) { return c < 32 || c == 127; }

// Tells whether a backslash before this place would read as the start of an escape, either as it
// stands or once the next character is itself escaped.
bool startsescape(std::string_view text, std::size_t at) {
  if (at >= text.size()) return false;
  const char c = text[at];
  return c == 'n' || c == 'r' || c == 't' || c == 'x' || c == '\\' || escaped(static_cast<unsigned char>(c));
}

}  // namespace

bool openlog(Log& log, const std::string& programdir) {
  const Directory dir = opendirectory(programdir);
  return openlog(log, dir);
}

bool openlog(Log& log, const Directory& programdir) {
  const AtPath path(programdir, "ZORVN.log");
  log.path = path.path;
  log.file = openappendfile(path);
  // log.file stays null, so later writelog calls do nothing unless the log is holding.
  if (!log.file) {
    writeconsole(Stream::err, "Could not open log file.\n");
    return false;
  }
  return true;
}

std::string logtext(std::string_view text) {
  static const char hex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (escaped(c)) {
      out += "\\x";
      out += hex[c >> 4];
      out += hex[c & 15];
    } else if (c == '\\' && startsescape(text, i + 1)) {
      // Doubled only where it could be misread: C:\new becomes C:\\new, while C:\dir and a final
      // backslash stay as they are.
      out += "\\\\";
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

void writelog(Log& log, std::string_view mark, std::string_view message, std::string_view text) {
  std::FILE* file = log.file.get();
  if (file == nullptr && !log.holding) return;
  const std::tm t = localnow();
  char stamp[64];
  std::snprintf(stamp, sizeof stamp, "%02i.%02i.%04i %02i:%02i:%02i", t.tm_mday, t.tm_mon + 1, t.tm_year + 1900,
                t.tm_hour, t.tm_min, t.tm_sec);
  std::string line(mark);
  line += "  ";
  line += stamp;
  line += ' ';
  line += logtext(message);
  line += ' ';
  line += logtext(text);
  line += '\n';
  // A held line carries the time of this call, not of its later writing.
  if (log.holding) {
    log.held += line;
    return;
  }
  std::fwrite(line.data(), 1, line.size(), file);
  // Flushed at each line, so lines already written do not wait in the program's buffer if the run
  // ends abruptly.
  std::fflush(file);
}

void writeheldlines(Log& log, std::string_view lines) {
  if (log.holding) {
    log.held += lines;
    return;
  }
  std::FILE* file = log.file.get();
  if (file == nullptr || lines.empty()) return;
  std::fwrite(lines.data(), 1, lines.size(), file);
  std::fflush(file);
}

void writelogbreak(Log& log) {
  if (log.file) std::fputs("\n", log.file.get());
}
