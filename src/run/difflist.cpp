/*
 * Makes a new nodelist in memory out of an old one and a nodediff, and can store it as a file.
 * opendiffedlist reads the first line of the diff, and findoldlist uses that line as the key to
 * the matching list. Both readers then stand at their second line, which is where applynodediff
 * takes over, with the list's first line handed to it separately. The result is named after its
 * own day number and opened for the caller's reader like any other list. writemadelist works later
 * and independently, on a finished text.
 */
#include "run/difflist.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include "nodelist/nodediff.h"
#include "nodelist/nodelistdate.h"
#include "output/console.h"
#include "output/fatal.h"
#include "platform/atomicreplace.h"
#include "platform/createfile.h"
#include "platform/fileinfo.h"
#include "platform/memorysource.h"
#include "platform/temporaryfile.h"

namespace {

// Serves the message about a missing list: {"a", "b"} becomes "a b".
std::string joined(const std::vector<std::string>& arguments) {
  std::string named;
  for (const std::string& argument : arguments) named += (named.empty() ? "" : " ") + argument;
  return named;
}

// Which list a diff wants, in words: its date, else its first line.
std::string wantedlist(const std::string& firstline) {
  // dayofyear rejects dates that do not exist before the names of month and weekday are looked up.
  // The weekday is worked out from the date, while the day number is the one the line states. A
  // line that fails either test is quoted instead, cut to 60 characters.
  NodelistDate date;
  date.idline = firstline.substr(0, idlinemax);
  if (isidline(date.idline)) {
    readidline(date);
    if (dayofyear(date.day, date.month, date.year) > 0)
      return "the nodelist of " + std::string(weekdayname(weekdayof(date.day, date.month, date.year))) + ", " +
             std::string(monthname(date.month)) + " " + std::to_string(date.day) + ", " + std::to_string(date.year) +
             " (day number " + std::to_string(date.daynumber) + ")";
  }
  return "a nodelist whose first line is \"" + firstline.substr(0, 60) + "\"";
}

// The list the diff was made from, open at its second line: the first
// candidate whose first line is the diff's.
struct OldList {
  OpenedNodelist opened;
  std::string firstline;
  // How the first line ended. It is kept along with the line because the reader is already past
  // both, and applynodediff needs them to begin the list.
  LineEnd firstend = LineEnd::none;
};

// Fills reader and returns the matching list's details, or ends the run. The first match in the
// order of nodelistcandidates wins, even if a later one would match too.
OldList findoldlist(const std::vector<std::string>& arguments, const std::string& diffpath, const std::string& diffname,
                    const std::string& firstline, TextReader& reader) {
  OldList old;
  const std::vector<std::string> candidates = nodelistcandidates(arguments);
  // Nothing to choose from (standard input, or no readable file): opened,
  // or refused, as without a diff.
  if (candidates.empty()) {
    old.opened = opennodelist(arguments, reader);
    // If the line differs, control goes on to the loop, which has no candidates here, and so to
    // the fatal message at the end.
    if (reader.readline(old.firstline) && old.firstline == firstline) {
      old.firstend = reader.lastlineend();
      return old;
    }
  }
  for (const std::string& candidate : candidates) {
    // The diff begins with the list's first line too: a pattern that
    // takes it in must not make it its own list.
    if (issamefile(candidate, diffpath)) continue;
    // A fresh reader for each try: the caller's reader is replaced only by a match. old is
    // overwritten by failed tries, which does no harm because it is returned only after a match. A
    // candidate that cannot be opened is passed over without a message.
    TextReader opened;
    if (!opentext(candidate, MemberChoice::nodelist, opened, old.opened).empty()) continue;
    if (!opened.readline(old.firstline) || old.firstline != firstline) continue;
    // Has to be asked before the move, while opened still holds the state of the line just read.
    old.firstend = opened.lastlineend();
    reader = std::move(opened);
    return old;
  }
  fatalwithdetail("No nodelist for nodediff", diffname, ConsoleForm::messagewithtext,
                  diffname + " applies to " + wantedlist(firstline) + "; none of " + joined(arguments) +
                      " begins with its first line.");
}

// The new list's day number, as its first line gives it; none without an
// identification line.
std::optional<std::int32_t> daynumberof(const std::shared_ptr<const std::string>& text) {
  // The first line is cut to idlinemax as in wantedlist, so that both judge the same part of it.
  // An empty text has no first line and gives no number.
  TextReader reader;
  reader.open(std::make_unique<MemorySource>(text));
  NodelistDate date;
  if (!reader.readline(date.idline)) return std::nullopt;
  if (date.idline.size() > idlinemax) date.idline.resize(idlinemax);
  if (!isidline(date.idline)) return std::nullopt;
  readidline(date);
  return date.daynumber;
}

}  // namespace

DiffedList opendiffedlist(const std::vector<std::string>& arguments, const std::string& diffpath, TextReader& reader) {
  TextReader diff;
  OpenedNodelist openeddiff;
  const std::string problem = opentext(diffpath, MemberChoice::nodediff, diff, openeddiff);
  if (!problem.empty())
    fatalwithdetail("Could not open nodediff", diffpath, ConsoleForm::messagewithtext, problem,
                    diffpath + ": " + problem);
  // Refers into openeddiff, which must therefore live as long as the name is used. Messages before
  // this point can only give diffpath.
  const std::string& diffname = openeddiff.name;
  std::string firstline;
  if (!diff.readline(firstline)) {
    // readline fails both for an empty diff and for one that cannot be read, so the damage is
    // asked for first; otherwise a broken file would be reported as empty.
    const std::string damage = diff.failure();
    if (!damage.empty())
      fatalwithdetail("Could not read nodediff", diffname, ConsoleForm::messagewithtext, damage,
                      diffname + ": " + damage);
    fatalwithdetail("Nodediff is empty", diffname, ConsoleForm::messagewithtext, diffname + " holds no line.");
  }
  TextReader list;
  const OldList old = findoldlist(arguments, diffpath, diffname, firstline, list);
  const NodediffNames names{diffname, old.opened.name};
  const std::optional<std::int64_t> size = list.knownsize();
  auto text = std::make_shared<const std::string>(
      applynodediff(diff, list, ListStart{old.firstline, old.firstend}, names, size.value_or(0)));
  // An archive's member is read to its end, so that its CRC is checked.
  const auto checkend = [](TextReader& from, bool archive, const std::string& what, const std::string& name) {
    // Runs after the diff has been applied but before the result is handed out, so damage found
    // late still stops the run. A plain file is only asked whether its reading failed.
    const std::string damage = archive ? from.readtoend() : from.failure();
    if (!damage.empty())
      fatalwithdetail("Could not read " + what, name, ConsoleForm::messagewithtext, damage, name + ": " + damage);
  };
  checkend(list, old.opened.archive, "nodelist", old.opened.name);
  checkend(diff, openeddiff.archive, "nodediff", diffname);

  DiffedList made;
  const std::optional<std::int32_t> daynumber = daynumberof(text);
  // Without a day number the new list has no name of its own.
  const std::string& oldname = old.opened.reportname;
  // Only what follows the last dot is replaced: NODELIST.099 becomes NODELIST.new. A name without
  // a dot is kept whole and gets the ending added.
  const std::string name =
      daynumber ? nodediffresultname(oldname, *daynumber) : oldname.substr(0, oldname.rfind('.')) + ".new";
  made.opened = OpenedNodelist{name, name, false, {}, {}};
  made.origin = "(" + old.opened.name + " + " + diffname + ")";
  // Must come before the next line, which moves text away.
  made.text = text;
  reader.open(std::make_unique<MemorySource>(std::move(text)));
  return made;
}

// Success is tracked by reason alone: it stays empty until a step fails.
bool writemadelist(const std::string& dir, const std::string& name, const std::string& text, Log& log, bool quiet) {
  std::string base = dir;
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  const std::string path = base + "/" + name;
  const std::string form = distributionform(text);
  std::string reason;
  {
    // In the target directory itself, because a link cannot cross file systems.
    TemporaryFile temporary(base + "/." + name + ".tmp");
    File file = createworkfile(temporary.path());
    if (!file) {
      // errno is read straight after the failed call, before another call can change it.
      reason = std::string(std::strerror(errno)) + ".";
    } else {
      const bool written = std::fwrite(form.data(), 1, form.size(), file.get()) == form.size();
      // Syncing is tried only after a complete write, but closing happens in any case and before
      // publishing. release() gives up the handle so that it is not closed twice.
      const bool synced = written && syncfile(file.get()) && !std::ferror(file.get());
      const bool closed = std::fclose(file.release()) == 0;
      if (!synced || !closed) {
        reason = "Could not be written.";
      } else if (!publishfile(temporary.path(), path)) {
        reason = std::string(std::strerror(errno)) + ".";
      } else {
        // Reached only once the list stands under its final name.
        temporary.keep();
      }
    }
  }
  if (!reason.empty()) {
    showerror("Could not write nodelist (" + path + ")");
    showerror(reason);
    writelog(log, markfatal, "Could not write nodelist", path + ": " + reason);
    return false;
  }
  // quiet silences this line alone; failures are shown and both outcomes are logged regardless.
  if (!quiet) showmessage("Nodelist written to " + path + ".");
  writelog(log, markinfo, "Nodelist written to", path);
  return true;
}
