#include "run/selection.h"

#include <cstdint>

#include "common/text.h"
#include "nodelist/nodelistdate.h"
#include "output/fatal.h"
#include "platform/archive.h"
#include "platform/dirsearch.h"
#include "platform/fileinfo.h"
#include "platform/filekind.h"
#include "platform/pathproblem.h"
#include "platform/peekedsource.h"
#include "platform/standardinput.h"

namespace {

constexpr std::size_t shownnamemax = 100;

// A member's name as a file name (the report's): control characters as
// "_", cut when long. On the console it is showabletext.
std::string filenamepart(const std::string& name) {
  std::string part = name.substr(0, shownnamemax);
  for (char& c : part)
    if (static_cast<unsigned char>(c) < 32 || c == 127) c = '_';
  return part;
}

std::string lastpart(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string nottext(FileKind kind) { return "Is " + std::string(kindname(kind)) + ", not a nodelist text."; }

// Opens the nodelist text of a candidate into reader: the file itself, or
// the nodelist member of an archive read here. The reason it cannot be
// opened, or "" when reader is open; the member is named into opened.
std::string opencandidate(const std::string& path, TextReader& reader, OpenedNodelist& opened,
                          MemberChoice choice = MemberChoice::nodelist) {
  opened = OpenedNodelist{path, lastpart(path), false, path, path};
  const FileKind kind = readfilekind(path);
  reader.limitlines(nodelistlinemax);
  if (kind == FileKind::text) return reader.open(path) ? "" : "Could not be read.";
  if (kind == FileKind::arj || kind == FileKind::arc)
    return "Is " + std::string(kindname(kind)) + ", which cannot be read: unpack it first.";
  if (!isreadablearchive(kind)) return nottext(kind);
  const ArchiveMember member = findnodelistmember(path, kind, choice);
  if (!member.problem.empty()) return member.problem;
  std::string problem;
  std::unique_ptr<ByteSource> source = openarchivemember(path, kind, member, problem);
  if (source == nullptr) return problem;
  auto peeked = std::make_unique<PeekedSource>(std::move(source));
  if (!peeked->failure().empty()) return peeked->failure();
  const FileKind memberkind = peeked->kind();
  if (memberkind != FileKind::text)
    return "Is " + std::string(kindname(kind)) + " whose " +
           (choice == MemberChoice::nodelist ? "nodelist " : "nodediff ") + showabletext(member.name, shownnamemax) +
           " is " + std::string(kindname(memberkind)) + ", not a nodelist text.";
  reader.open(std::move(peeked));
  opened.name = path + " (" + showabletext(member.name, shownnamemax) + ")";
  opened.reportname = filenamepart(lastpart(member.name));
  if (opened.reportname.empty()) opened.reportname = "nodelist";
  opened.archive = true;
  opened.editorname = path + "(" + showabletext(member.name, shownnamemax) + ")";
  return {};
}

// The first line of an opened candidate; false when there is none, with
// problem set when the candidate failed before it.
bool readfirstline(TextReader& reader, std::string& line, std::string& problem) {
  if (reader.readline(line)) return true;
  problem = reader.failure();
  return false;
}

// The day count of a candidate's identification line; 0 without one and
// -1 when the candidate cannot be opened or is no text.
std::int64_t candidatedaycount(const std::string& path) {
  TextReader reader;
  OpenedNodelist opened;
  if (!opencandidate(path, reader, opened).empty()) return -1;
  std::string line;
  std::string problem;
  if (!readfirstline(reader, line, problem)) return problem.empty() ? 0 : -1;
  if (line.size() > idlinemax) line.resize(idlinemax);
  if (!isidline(line)) return 0;
  NodelistDate date;
  date.idline = line;
  readidline(date);
  return daycount(date.day, date.month, date.year);
}

// The candidates of the arguments: several arguments are the candidates
// themselves (the shell expanded an unquoted pattern), one argument is the
// pattern.
std::vector<std::string> candidatesof(const std::vector<std::string>& arguments) {
  std::vector<std::string> candidates;
  if (arguments.size() > 1) {
    for (const std::string& argument : arguments)
      if (isregularfile(argument)) candidates.push_back(argument);
  } else if (!arguments.empty()) {
    const std::string& pattern = arguments.front();
    candidates = findmatchingfiles(pattern);
    // A plain name with "[" or "?" in it need not match itself as a pattern.
    if (candidates.empty() && isregularfile(pattern)) candidates.push_back(pattern);
  }
  return candidates;
}

// Why one path cannot be checked; "" when it can.
std::string problemof(const std::string& path) {
  std::string problem = readproblem(path);
  if (!problem.empty()) return problem;
  TextReader reader;
  OpenedNodelist opened;
  problem = opencandidate(path, reader, opened);
  std::string line;
  if (problem.empty()) readfirstline(reader, line, problem);
  return problem;
}

[[noreturn]] void failnodelist(const std::vector<std::string>& arguments, std::string reason) {
  if (reason.empty()) reason = "Could not be read.";
  std::string named;
  for (const std::string& argument : arguments) named += (named.empty() ? "" : " ") + argument;
  fatalwithdetail("Could not open nodelist", named, ConsoleForm::messagewithtextandusage, reason,
                  named + ": " + reason);
}

// "-": the list as it comes, never a file of that name.
OpenedNodelist openstandardinput(const std::vector<std::string>& arguments, TextReader& reader, Spool* spool) {
  auto peeked =
      std::make_unique<PeekedSource>(spool != nullptr ? spoolingsource(standardinput(), *spool) : standardinput());
  if (!peeked->failure().empty()) failnodelist(arguments, peeked->failure());
  const FileKind kind = peeked->kind();
  if (kind != FileKind::text) failnodelist(arguments, nottext(kind) + " Name the file instead of -.");
  reader.limitlines(nodelistlinemax);
  reader.open(std::move(peeked));
  return OpenedNodelist{"standard input", "stdin", false, "-", ""};
}

// The newest candidate that can be opened as a nodelist text; "" when
// there is none.
std::string choose(const std::vector<std::string>& candidates) {
  std::string chosen;
  std::int64_t reference = 0;
  for (const std::string& candidate : candidates) {
    const std::int64_t count = candidatedaycount(candidate);
    if (count < 0) continue;  // unopenable or no text: never chosen
    // The newest wins; of equal dates the earlier candidate stays.
    if (chosen.empty() || count > reference) {
      chosen = candidate;
      reference = count;
    }
  }
  return chosen;
}

// A sole candidate that is a plain text file is chosen when its first
// line can be read: opened once into reader, that line read and the reader
// put back to the start, in place of one opening for the choice and one
// for the check (two opens, two reads and a 64 KiB buffer less, about
// 40 us of a run on a small list). False, reader to be opened afresh, for
// anything else, which the choice then sees as before.
bool opensoletext(const std::string& path, TextReader& reader, OpenedNodelist& opened) {
  if (readfilekind(path) != FileKind::text) return false;
  reader.limitlines(nodelistlinemax);
  std::string line;
  if (!reader.open(path) || !reader.readline(line)) return false;
  reader.rewind();
  if (reader.tell() != 0) return false;
  opened = OpenedNodelist{path, lastpart(path), false, path, path};
  return true;
}

}  // namespace

std::string selectnodelist(const std::vector<std::string>& arguments) { return choose(candidatesof(arguments)); }

std::string whynonodelist(const std::vector<std::string>& arguments) {
  std::vector<std::string> paths = candidatesof(arguments);
  if (paths.empty()) {
    // One argument that matches nothing as a pattern: a name with a
    // wildcard that is not there matches no file; anything else is told
    // by what stands at that name.
    if (arguments.size() == 1) {
      const std::string& argument = arguments.front();
      const std::string_view name = std::string_view(argument).substr(argument.rfind('/') + 1);
      if (name.find_first_of("*?[") != std::string_view::npos && !pathexists(argument)) return "No file matches.";
    }
    paths = arguments;
  }
  // The reason of every candidate, if they agree.
  std::string reason;
  for (const std::string& path : paths) {
    std::string problem = problemof(path);
    if (problem.empty()) problem = "Could not be read.";
    if (!reason.empty() && problem != reason) return "None of them is a readable nodelist text.";
    reason = std::move(problem);
  }
  return reason.empty() ? std::string("No file matches.") : reason;
}

OpenedNodelist opennodelist(const std::vector<std::string>& arguments, TextReader& reader, Spool* spool) {
  if (arguments.size() == 1 && arguments.front() == "-") return openstandardinput(arguments, reader, spool);
  const std::vector<std::string> candidates = candidatesof(arguments);
  OpenedNodelist opened;
  if (candidates.size() == 1 && opensoletext(candidates.front(), reader, opened)) return opened;
  const std::string chosen = choose(candidates);
  if (chosen.empty()) failnodelist(arguments, whynonodelist(arguments));
  const std::string problem = opencandidate(chosen, reader, opened);
  // The reason of what stands there now (gone, unreadable), else why it
  // could not be opened after all.
  if (!problem.empty()) {
    const std::string now = readproblem(chosen);
    failnodelist(arguments, now.empty() ? problem : now);
  }
  return opened;
}

bool reopennodelist(const std::string& chosen, TextReader& reader) {
  OpenedNodelist opened;
  return opencandidate(chosen, reader, opened).empty();
}

std::vector<std::string> nodelistcandidates(const std::vector<std::string>& arguments) {
  return candidatesof(arguments);
}

std::string opentext(const std::string& path, MemberChoice choice, TextReader& reader, OpenedNodelist& opened) {
  return opencandidate(path, reader, opened, choice);
}
