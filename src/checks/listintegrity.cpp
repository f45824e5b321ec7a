/*
 * Collects line counts and a CRC while a nodelist is read and, after the last line, reports what
 * does not fit. Lines reach a ListIntegrityState by two routes: one at a time through
 * checklistline, or gathered by checkpieceline in a ListPiece that joinlistpiece adds. The first
 * line has to take the first route, since it decides whether a CRC is kept, and pieces have to be
 * joined in list order, since line numbers and the CRC build on what came before.
 * finishlistintegrity then turns the state into findings; its day number checks use only the
 * NodelistDate, the file name and today.
 */
#include "checks/listintegrity.h"

#include <string>

#include "common/crc16.h"
#include "common/text.h"
#include "output/position.h"

namespace {

// The findings belong to no entry.
const EntryPosition wholelist{};

void writefinding(Findings& findings, std::string_view message, const std::string& detail) {
  writeerror(findings, wholelist, message, detail);
}

// "line 7." or "12 lines, the first is line 7.".
std::string linecount(std::int64_t count, std::int64_t first) {
  if (count == 1) return "line " + std::to_string(first) + ".";
  return std::to_string(count) + " lines, the first is line " + std::to_string(first) + ".";
}

// The written number without leading zeros ("0" stays).
std::string_view withoutzeros(std::string_view digits) {
  while (digits.size() > 1 && digits.front() == '0') digits.remove_prefix(1);
  return digits;
}

void finishcrc(const ListIntegrityState& state, Findings& findings) {
  // A first line that is no identification line and one without a number share this finding. An
  // empty list ends here too, as idline is still false.
  if (!state.idline || state.writtencrc.empty()) {
    writefinding(findings, "No CRC", "in the identification line.");
    return;
  }
  // Compared as text: 1234567 does not fit 16 bits, yet needs no range check here, it just differs
  // from the computed digits. Without the leading zeros 00123 matches 123.
  const std::string_view written = withoutzeros(state.writtencrc);
  const std::string computed = std::to_string(state.crc);
  if (written == computed) return;
  writefinding(findings, "CRC mismatch:",
               "the identification line says " + std::string(written) + ", the list has " + computed + ".");
}

std::string datetext(const NodelistDate& date) {
  return std::string(monthname(date.month)) + " " + std::to_string(date.day) + ", " + std::to_string(date.year);
}

// The file name's extension when it is three digits (NODELIST.nnn).
std::string_view dayextension(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  // The dot counts in the length: in nodelist.099 it is at 8 and 12 - 8 = 4, while nodelist.0099
  // gives 5 and has no day extension.
  if (dot == std::string_view::npos || name.size() - dot != 4) return {};
  const std::string_view extension = name.substr(dot + 1);
  for (const char c : extension) {
    if (c < '0' || c > '9') return {};
  }
  return extension;
}

// A date written without its weekday ("for April 16, 1999"): the word
// before the first comma is a day of month, and the word before that a
// month name. The date is not read then, but it is there.
bool hasdatewithoutweekday(std::string_view idline) {
  const std::string_view day = idlineweekday(idline);
  if (day.empty()) return false;
  for (const char c : day) {
    if (c < '0' || c > '9') return false;
  }
  // The offset has a meaning only because the view from idlineweekday points into idline itself; a
  // view of a copy would break the subtraction.
  const auto start = static_cast<std::size_t>(day.data() - idline.data());
  // With start below 2 there is no room for a word and a blank before the day.
  if (start < 2 || !iswhite(idline[start - 1])) return false;
  const std::size_t end = start - 1;
  std::size_t i = end;
  while (i > 0 && !iswhite(idline[i - 1]) && idline[i - 1] != ';') --i;
  // For ";A Net for April 16, 1999" the day is "16", end is the blank before it, and the word is
  // "April". The comparison is exact, so "Avril" or "april" finds no month.
  const std::string_view word = idline.substr(i, end - i);
  for (std::int32_t month = 1; month <= 12; ++month) {
    if (word == monthname(month)) return true;
  }
  return false;
}

// Lists are made a week or two ahead of their date, not more.
constexpr std::int32_t maxdaysahead = 14;

void finishdaynumber(const NodelistDate& date, std::string_view nodelistname, std::int32_t today, Findings& findings) {
  // Without an identification line this one finding stands for the rest: neither the day number
  // nor the file name is looked at.
  if (date.idline.empty()) {
    writefinding(findings, "No date", "in the identification line.");
    return;
  }
  // Read here, not taken from date: readidline finds it only after a
  // readable year.
  constexpr std::string_view mark = "-- Day number ";
  const std::size_t at = date.idline.find(mark);
  const std::string_view number =
      at == std::string::npos ? std::string_view() : std::string_view(date.idline).substr(at + mark.size());
  // Kept apart from the value, so that a written day number 0 is not taken for a missing one.
  const bool hasdaynumber = !number.empty() && number.front() >= '0' && number.front() <= '9';
  const std::int32_t daynumber = hasdaynumber ? readinteger(number) : 0;
  if (!hasdaynumber) writefinding(findings, "No day number", "in the identification line.");

  // Asked for before the month is checked; with month 0 the first branch below is taken and the
  // result plays no part.
  const std::int32_t day = dayofyear(date.day, date.month, date.year);
  if (date.month == 0) {
    writefinding(findings, hasdatewithoutweekday(date.idline) ? "No weekday" : "No date",
                 "in the identification line.");
  } else if (day == 0) {
    writefinding(findings, "No valid date", "in the identification line.");
  } else {
    // Compared as numbers, so a written 099 fits day 99.
    if (hasdaynumber && daynumber != day) {
      writefinding(findings, "Day number " + std::to_string(daynumber),
                   "does not match the date " + datetext(date) + " (day " + std::to_string(day) + ").");
    }
    const std::string_view weekday = idlineweekday(date.idline);
    const std::string_view expected = weekdayname(weekdayof(date.day, date.month, date.year));
    if (weekday.empty()) {
      writefinding(findings, "No weekday", "in the identification line.");
    } else if (weekday != expected) {
      writefinding(findings, "Weekday " + std::string(weekday),
                   "does not match the date " + datetext(date) + " (a " + std::string(expected) + ").");
    }
    // Widened before the subtraction, so the difference cannot overflow. An old list gives a
    // negative number and passes; 14 days ahead passes too, 15 is reported.
    const std::int64_t ahead = std::int64_t{daycount(date.day, date.month, date.year)} - today;
    if (today > 0 && ahead > maxdaysahead)
      writefinding(findings, "Dated " + std::to_string(ahead) + " days after today.", "");
  }

  const std::size_t slash = nodelistname.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? nodelistname : nodelistname.substr(slash + 1);
  const std::string_view extension = dayextension(name);
  // Outside the date branches on purpose of order: the written number, not the date, is held
  // against the extension, so this works even when the date could not be read. Number 198 in
  // tqwnet.226 is reported although 198 fits its date.
  if (hasdaynumber && !extension.empty() && readinteger(extension) != daynumber) {
    writefinding(findings, "Day number " + std::to_string(daynumber),
                 "does not match the file name " + std::string(name) + ".");
  }
}

void finishlineends(const ListIntegrityState& state, const TextEnd& end, Findings& findings, Log& log) {
  if (state.notcrlf > 0) writefinding(findings, "Not ended by CR LF:", linecount(state.notcrlf, state.firstnotcrlf));
  if (state.trailingblanks > 0)
    writefinding(findings, "Trailing blanks:", linecount(state.trailingblanks, state.firsttrailingblanks));
  if (end.afterctrlz > 0) {
    writefinding(findings, "Text after the Ctrl-Z:",
                 std::to_string(end.afterctrlz) + (end.afterctrlz == 1 ? " byte." : " bytes."));
  }
  // Readers accept a list without it: worth a word, not an error.
  if (!end.ctrlz) writelog(log, markinfo, "No Ctrl-Z at the end of the nodelist.", "");
}

}  // namespace

void checklistline(ListIntegrityState& state, const Settings& settings, std::string_view line, LineEnd end) {
  if (!settings.checkcrc && !settings.checklineends) return;
  const std::int64_t number = ++state.lines;
  if (settings.checklineends) {
    // The count goes up only when the left side holds, and its old value is 0 just once, so the
    // first such line alone sets the number.
    if (end != LineEnd::crlf && state.notcrlf++ == 0) state.firstnotcrlf = number;
    if (!line.empty() && (line.back() == ' ' || line.back() == '\t') && state.trailingblanks++ == 0)
      state.firsttrailingblanks = number;
  }
  if (!settings.checkcrc) return;
  if (number == 1) {
    // The identification line is not part of its own CRC, hence the return before any crc16 call.
    state.idline = isidline(line);
    if (state.idline) state.writtencrc = idlinecrc(line);
    return;
  }
  if (!state.idline) return;
  // Every line end counts as CR LF, whatever the file holds.
  state.crc = crc16(state.crc, line);
  if (end != LineEnd::none) state.crc = crc16(state.crc, "\r\n");
}

void checkpieceline(ListPiece& piece, const Settings& settings, std::string_view line, LineEnd end) {
  if (!settings.checkcrc && !settings.checklineends) return;
  const std::int64_t number = ++piece.lines;
  if (settings.checklineends) {
    if (end != LineEnd::crlf && piece.notcrlf++ == 0) piece.firstnotcrlf = number;
    if (!line.empty() && (line.back() == ' ' || line.back() == '\t') && piece.trailingblanks++ == 0)
      piece.firsttrailingblanks = number;
  }
  if (!settings.checkcrc) return;
  // A piece cannot know whether the list has an identification line, so it keeps the CRC
  // regardless and joinlistpiece decides. bytes has to grow in step with crc: ",2,N" ended by CR
  // LF adds 4 + 2.
  piece.crc = crc16(piece.crc, line);
  piece.bytes += static_cast<std::int64_t>(line.size());
  if (end == LineEnd::none) return;
  piece.crc = crc16(piece.crc, "\r\n");
  piece.bytes += 2;
}

void joinlistpiece(ListIntegrityState& state, const Settings& settings, const ListPiece& piece) {
  if (!settings.checkcrc && !settings.checklineends) return;
  const std::int64_t before = state.lines;
  state.lines += piece.lines;
  if (settings.checklineends) {
    // Has to come before the sum below, which would hide that state had no such line yet.
    if (state.notcrlf == 0 && piece.notcrlf > 0) state.firstnotcrlf = before + piece.firstnotcrlf;
    state.notcrlf += piece.notcrlf;
    if (state.trailingblanks == 0 && piece.trailingblanks > 0)
      state.firsttrailingblanks = before + piece.firsttrailingblanks;
    state.trailingblanks += piece.trailingblanks;
  }
  // Combining needs the length of the second part as well as both CRCs, and relies on the piece's
  // CRC having begun from 0.
  if (settings.checkcrc && state.idline) state.crc = crc16combine(state.crc, piece.crc, piece.bytes);
}

void finishlistintegrity(const ListIntegrityState& state, const Settings& settings, const NodelistDate& date,
                         std::string_view nodelistname, const TextEnd& end, Findings& findings, Log& log,
                         std::int32_t today) {
  // Findings about the list name no line, and the switch that asked for them.
  findings.line = 0;
  // Set anew before each check, whether or not it is switched on; findings keeps the last name
  // after the return.
  findings.check = "checkcrc";
  if (settings.checkcrc) finishcrc(state, findings);
  findings.check = "checkdaynumber";
  if (settings.checkdaynumber) finishdaynumber(date, nodelistname, today, findings);
  findings.check = "checklineends";
  if (settings.checklineends) finishlineends(state, end, findings, log);
}
