// Nodelist selection: the newest of several candidate nodelists by the date
// of their identification lines, why none could be chosen, and the opening
// of the chosen one: a file, the nodelist member of an archive, or
// standard input.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/archive.h"
#include "platform/spool.h"
#include "platform/textfile.h"

// The chosen nodelist of the command-line arguments (several arguments are
// the candidates, one is a pattern); empty when none can be opened. A
// candidate whose first bytes show an archive that is read here stands for
// its nodelist member; one whose nodelist cannot be read, any other archive
// and an executable are never chosen.
std::string selectnodelist(const std::vector<std::string>& arguments);
// Why selectnodelist chose nothing, as a sentence: "No such file.", "Is a
// directory.", "Permission denied.", "No file matches.", "Is an arj
// archive, ...", "Is a zip archive that holds several nodelists: ..." ...
std::string whynonodelist(const std::vector<std::string>& arguments);

// A nodelist line longer than this ends the run (" Nodelist line N is
// longer than 16 MiB."): no line of a list comes near it, and a longer one
// would be held whole.
constexpr std::size_t nodelistlinemax = std::size_t{16} << 20;

// What a run names the nodelist it reads by.
struct OpenedNodelist {
  std::string name;        // console, log, report: the path, "ARCHIVE (MEMBER)", or "standard input"
  std::string reportname;  // the report file's name before ".n": the file's, the member's, or "stdin"
  bool archive = false;    // a member of an archive, checked whole at its end
  // --format gnu: what an editor opens, the path, "ARCHIVE(MEMBER)", or "-"
  std::string editorname;
  std::string chosen;  // the candidate opened; empty for standard input
};

// Opens the nodelist of the arguments into reader: standard input for "-"
// alone (its bytes given to spool too, when given), else the chosen one. Fatal when it cannot: " Could not open
// nodelist (ARGUMENTS)", the reason on the next line and in the log, then
// the usage.
OpenedNodelist opennodelist(const std::vector<std::string>& arguments, TextReader& reader, Spool* spool = nullptr);
// Opens the chosen candidate again, as opennodelist opened it (an
// archive's member streamed from its start); false when it cannot.
bool reopennodelist(const std::string& chosen, TextReader& reader);
// The candidates of the arguments as selectnodelist sees them: several
// arguments are the candidates, one is a pattern.
std::vector<std::string> nodelistcandidates(const std::vector<std::string>& arguments);
// Opens one named text into reader as a candidate is opened: the file, or
// the member of an archive that choice names. The reason it cannot be
// opened, or "" when reader is open.
std::string opentext(const std::string& path, MemberChoice choice, TextReader& reader, OpenedNodelist& opened);
