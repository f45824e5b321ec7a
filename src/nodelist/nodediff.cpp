/*
 * Builds a new list by walking the diff's commands once while reading the old list forward in step
 * with them. Added lines come from the diff, copied ones from the list, and deleted ones are read
 * and dropped; NewList gathers the text. The commands have to use up the old list exactly, so
 * running out early and having lines left are both fatal. Whenever a reader stops, damage is ruled
 * out before the end is taken as real. Two helpers stand apart from this: one names the result,
 * the other rewrites line ends.
 */
#include "nodelist/nodediff.h"

#include <optional>

#include "output/fatal.h"

namespace {

enum class Command { add, copy, remove };

struct DiffCommand {
  Command command = Command::add;
  std::int64_t count = 0;
  std::string written;  // the count as the diff writes it, for the messages
};

// "A", "C" or "D" and one or more digits, nothing else; a count too large
// to hold runs past any text.
std::optional<DiffCommand> readcommand(std::string_view line) {
  // Turns away an empty line before line[0] is read, and a letter without a count, such as "D".
  if (line.size() < 2) return std::nullopt;
  DiffCommand read;
  switch (line[0]) {
    case 'A': read.command = Command::add; break;
    case 'C': read.command = Command::copy; break;
    case 'D': read.command = Command::remove; break;
    default: return std::nullopt;
  }
  constexpr std::int64_t toolarge = std::int64_t{1} << 50;
  for (const char c : line.substr(1)) {
    if (c < '0' || c > '9') return std::nullopt;
    // Digits stop counting once the value reaches 2^50, so it stays below about 1.2e16 and cannot
    // overflow; the loop still goes on to reject a later character that is no digit.
    if (read.count < toolarge) read.count = read.count * 10 + (c - '0');
  }
  // Kept as text because count may be capped, and so that leading zeros show in messages as the
  // diff has them.
  read.written = std::string(line.substr(1));
  return read;
}

std::string_view endbytes(LineEnd end) {
  switch (end) {
    case LineEnd::crlf: return "\r\n";
    case LineEnd::lf: return "\n";
    case LineEnd::none: return "";
  }
  return "";
}

// A line of the diff in a message: control characters as "?", cut when long.
std::string shown(std::string_view line) {
  constexpr std::size_t shownmax = 60;
  std::string text(line.substr(0, shownmax));
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 32 || c == 127) c = '?';
  return line.size() > shownmax ? text + "..." : text;
}

std::string lines(const DiffCommand& command) { return command.written + (command.count == 1 ? " line" : " lines"); }
std::string lines(std::int64_t count) { return std::to_string(count) + (count == 1 ? " line" : " lines"); }

// The new list's text: a line that ended at the end of its text gets a
// CR LF once another line follows it, as it would in the list's file.
class NewList {
 public:
  explicit NewList(std::int64_t reserve) {
    if (reserve > 0) text_.reserve(static_cast<std::size_t>(reserve) + reserve / 16);
  }
  void add(std::string_view line, LineEnd end) {
    // The missing line end is settled only when a further line arrives: ",1" without an end and
    // then ",2" give ",1", CR LF, ",2". If nothing follows, the text stays open as it was.
    if (open_) text_ += "\r\n";
    text_ += line;
    text_ += endbytes(end);
    open_ = end == LineEnd::none;
  }
  std::string take() { return std::move(text_); }

 private:
  std::string text_;
  bool open_ = false;
};

// A reader that stopped on damage (an archive's member) ends the run
// as damage, not as a diff that does not apply.
void stopifdamaged(const TextReader& reader, const std::string& what, const std::string& name) {
  const std::string damage = reader.failure();
  if (!damage.empty())
    fatalwithdetail("Could not read " + what, name, ConsoleForm::messagewithtext, damage, name + ": " + damage);
}

}  // namespace

std::string applynodediff(TextReader& diff, TextReader& list, const ListStart& start, const NodediffNames& names,
                          std::int64_t reserve) {
  NewList made(reserve);
  std::string_view line;
  // The list's first line is its line 1, which the commands count too.
  bool startpending = true;
  std::int64_t listline = 0;
  // Hands out the old list's lines in order, the already read first line before any from the
  // reader. start.line is a view, so its text has to outlive this call. False means a real end of
  // the list, since damage has ended the run by then; listline counts only lines handed out.
  const auto nextlistline = [&](std::string_view& read, LineEnd& end) {
    if (startpending) {
      startpending = false;
      read = start.line;
      end = start.end;
    } else {
      if (!list.readline(read)) {
        stopifdamaged(list, "nodelist", names.list);
        return false;
      }
      end = list.lastlineend();
    }
    ++listline;
    return true;
  };
  std::int64_t commands = 0;
  std::int64_t lastcommandline = 0;
  while (diff.readline(line)) {
    // Taken before an A command moves the diff on through its added lines, so that messages name
    // the command's own line.
    const std::int64_t at = diff.linenumber();
    const std::string where = names.diff + " line " + std::to_string(at);
    const std::optional<DiffCommand> command = readcommand(line);
    if (!command)
      fatalwithdetail("Nodediff line is no command", where, ConsoleForm::messagewithtext,
                      "Line " + std::to_string(at) + " of " + names.diff + " reads \"" + shown(line) +
                          "\": a command is A, C or D and a count.");
    ++commands;
    lastcommandline = at;
    if (command->command == Command::add) {
      for (std::int64_t i = 0; i < command->count; ++i) {
        if (!diff.readline(line)) {
          stopifdamaged(diff, "nodediff", names.diff);
          fatalwithdetail("Nodediff adds lines it does not hold", where, ConsoleForm::messagewithtext,
                          "Line " + std::to_string(at) + " of " + names.diff + " adds " + lines(*command) + "; " +
                              names.diff + " ends after " + std::to_string(i) + " of them.");
        }
        made.add(line, diff.lastlineend());
      }
      continue;
    }
    const bool copy = command->command == Command::copy;
    // A huge count needs no check of its own: the loop ends at the list's end, where i is the
    // number of lines that were there.
    for (std::int64_t i = 0; i < command->count; ++i) {
      std::string_view read;
      LineEnd end = LineEnd::none;
      if (!nextlistline(read, end))
        fatalwithdetail("Nodediff runs past the end of nodelist", where, ConsoleForm::messagewithtext,
                        "Line " + std::to_string(at) + " of " + names.diff + (copy ? " copies " : " deletes ") +
                            lines(*command) + "; " + names.list + " ends after " + std::to_string(i) + " of them.");
      if (copy) made.add(read, end);
    }
  }
  stopifdamaged(diff, "nodediff", names.diff);
  // Tested before the leftover lines, which a diff without commands would also have, so that it
  // gets its own message.
  if (commands == 0)
    fatalwithdetail("Nodediff is empty", names.diff, ConsoleForm::messagewithtext,
                    names.diff + " holds no command after its first line.");
  std::string_view rest;
  LineEnd restend = LineEnd::none;
  // One read beyond the last command shows whether the list is used up. The line it finds is
  // already the first one left, so left starts at 1: with six lines and commands that took three,
  // from is 4 and left becomes 3.
  if (nextlistline(rest, restend)) {
    const std::int64_t from = listline;
    std::int64_t left = 1;
    while (list.readline(rest)) ++left;
    stopifdamaged(list, "nodelist", names.list);
    fatalwithdetail("Nodediff leaves lines of nodelist", names.diff, ConsoleForm::messagewithtext,
                    names.list + " has " + lines(left) + " left after the last command (line " +
                        std::to_string(lastcommandline) + " of " + names.diff + "), from line " + std::to_string(from) +
                        " on.");
  }
  std::string text = made.take();
  // Asked only after the read above has run the list to its end, where a Ctrl-Z would have been
  // met.
  if (list.endedatctrlz()) text += '\x1a';
  return text;
}

std::string nodediffresultname(std::string_view listname, std::int32_t daynumber) {
  // The last dot counts, so "net.list.12" keeps "net.list" and only its "12" is replaced.
  const std::size_t dot = listname.rfind('.');
  std::string name(dot == std::string_view::npos ? listname : listname.substr(0, dot));
  std::string digits = std::to_string(daynumber);
  if (digits.size() < 3) digits.insert(0, 3 - digits.size(), '0');
  return name + "." + digits;
}

std::string distributionform(std::string_view text) {
  const std::size_t ctrlz = text.find('\x1a');
  if (ctrlz != std::string_view::npos) text = text.substr(0, ctrlz);
  std::string form;
  form.reserve(text.size() + text.size() / 32 + 2);
  while (!text.empty()) {
    const std::size_t lf = text.find('\n');
    std::string_view line = text.substr(0, lf);
    // Only a CR directly before the LF belongs to the line end; elsewhere, also at the end of a
    // text without a final LF, it stays in the line.
    if (line.ends_with('\r') && lf != std::string_view::npos) line.remove_suffix(1);
    form += line;
    form += "\r\n";
    text = lf == std::string_view::npos ? std::string_view() : text.substr(lf + 1);
  }
  form += '\x1a';
  return form;
}
