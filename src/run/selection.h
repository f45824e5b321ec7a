// Nodelist selection: the newest of several candidate nodelists by the date
// of their identification lines, why none could be chosen, and the opening
// of the chosen one: a file, the nodelist member of an archive, or
// standard input.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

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
};

// Opens the nodelist of the arguments into reader: standard input for "-"
// alone, else the chosen one. Fatal when it cannot: " Could not open
// nodelist (ARGUMENTS)", the reason on the next line and in the log, then
// the usage.
OpenedNodelist opennodelist(const std::vector<std::string>& arguments, TextReader& reader);
