// The command line of zorvane: its options read with getopt_long into a
// plain struct, and the nodelist arguments after them.
#pragma once

#include <optional>
#include <string>
#include <vector>

struct Options {
  bool help = false;                     // -h, --help
  bool version = false;                  // -V, --version
  bool quiet = false;                    // -q, --quiet
  bool failonfindings = false;           // --fail-on-findings
  bool failonnew = false;                // --fail-on-new: exit 1 when the report lists new findings
  bool noupdate = false;                 // -n, --no-update: compare, but write no lasting file
  bool splitnets = false;                // --split-nets
  std::optional<std::string> json;       // --json FILE ("-": stdout)
  std::optional<std::string> html;       // --html FILE
  bool checkconfig = false;              // --check-config: read Zorvane.cfg, say what it holds, check no list
  bool all = false;                      // --all: accepted findings listed too
  bool listchecks = false;               // --list-checks: every [checks] key, whether on, its messages
  std::string format = "text";           // --format text|gnu: gnu, one "PATH:LINE: ..." line per finding
  std::optional<std::string> dir;        // -d, --dir DIR
  std::optional<std::string> range;      // -r, --range Z[:R[:H[:H]]]
  std::optional<int> jobs;               // -j, --jobs N: threads for the entries (1 to maxjobs)
  std::optional<std::string> diff;       // --diff FILE: the nodelist checked is the one it makes
  std::optional<std::string> writelist;  // --write-list DIR: that list written there
  std::optional<std::string> segment;    // --segment FILE: that part checked inside the nodelist
  std::optional<std::string> zone;       // --zone Z[:R[:H]]: where a segment without a unique place goes
  std::vector<std::string> nodelists;
  // The console line for a command line that does not read ("Unknown
  // option (-x)."); empty when it reads.
  std::string error;
};

constexpr int maxjobs = 256;

// arguments[0] is the program's name. The last of a repeated option wins.
Options readoptions(const std::vector<std::string>& arguments);
