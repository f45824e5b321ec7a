/*
 * Builds the texts a run puts on the console and hands them on without keeping state, so order and
 * timing rest with the caller. Blocks that carry their own line ends go through writeconsole to a
 * stream, single sentences go through showmessage, and notes that also belong in the log go to
 * writelog as well. No function here tests for quiet: whoever calls showbanner or showgoodbye has
 * decided that they may appear. checkarguments differs from the rest, as it either returns its
 * argument or ends the run. The gnu output has its own path, from showgnulines through gnuline to
 * appendshowable, which masks control characters in text from outside.
 */
#include "run/console.h"

#include <algorithm>
#include <string_view>

#include "common/text.h"
#include "output/fatal.h"

#ifndef ZORVANE_VERSION
// Used only when the build defines no version. The value has to be a string literal or something
// that converts like one, because showbanner passes it as a string_view and showversion appends it
// to a std::string.
#define ZORVANE_VERSION "0.95"
#endif

namespace {

// text right-aligned in width characters.
std::string padleft(std::string_view text, std::size_t width) {
  // The comparison comes before the subtraction because sizes are unsigned: a text longer than
  // width would otherwise wrap to a huge count of blanks. Such a text is returned whole, never
  // cut. With width 4, "0.95" gets no blank and "1.0" gets one.
  return std::string(text.size() < width ? width - text.size() : 0, ' ').append(text);
}

}  // namespace

// The version line adds up to the 48 columns of the frame only while the version takes four: 1 +
// 17 + 8 + 4 + 17 + 1. padleft fills up a shorter version, but a longer one pushes the right-hand
// star outwards, so the blanks around it must then be reduced by hand.
void showbanner() {
  writeconsole(Stream::out,
               "\n\n\n"
               " ************************************************\n"
               " *                    Zorvane                   *\n"
               " *             FTN Nodelist Auditor             *\n"
               " *                 Version " +
                   padleft(ZORVANE_VERSION, 4) +
                   "                 *\n"
                   " *                                              *\n"
                   " *   Zorvane project, MIT licence (Jan 2000)    *\n"
                   " *    Documentation and contact: see README     *\n"
                   " ************************************************\n"
                   "\n\n");
}

// The pattern in the example stands in quotes so that a shell passes it on as it is instead of
// expanding it into file names.
void showusage(Stream stream) {
  writeconsole(stream,
               "\n"
               " usage:   Zorvane <nodelist>\n"
               "          <nodelist>: full path of nodelist to be checked\n"
               "\n"
               " Example: Zorvane /fido/nodelist/nodelist.309\n"
               "          or to check the latest nodelist in a directory:\n"
               "          Zorvane '/fido/nodelist/nodelist.*'\n"
               "\n\n\n");
}

// One fixed text, not built from any table of options: a new or changed option, environment
// variable or exit status appears here only when it is written in by hand. The stream is the
// caller's choice, so the same text can serve as requested output or accompany an error.
void showhelp(Stream stream) {
  writeconsole(stream,
               "\n"
               " usage:   zorvane [options] [--] <nodelist>...\n"
               "          <nodelist>: full path of nodelist to be checked; several paths or a\n"
               "          quoted pattern: the one with the newest identification line; an\n"
               "          archive (zip, 7z, rar, lha, cab, tar, gz, bz2, xz): its nodelist.*;\n"
               "          -: the nodelist from standard input\n"
               "\n"
               " options: -d, --dir DIR        program directory: Zorvane.cfg, ZORVN.log,\n"
               "                               HoldDown.dat, results/ (a new one gets a copy\n"
               "                               of the template Zorvane.cfg)\n"
               "          -r, --range Z[:R[:H[:H]]]\n"
               "                               report only this part of the list, in place of\n"
               "                               resultrange (0 or a missing part: any; a net:\n"
               "                               -r 6:65:653 or -r 6:0:653, zone 6, host 653)\n"
               "          -j, --jobs N         threads that check the entries (default: the\n"
               "                               cores, at most 16; small lists use one)\n"
               "          -q, --quiet          no banner, no lines on the files written, no\n"
               "                               closing lines: the nodelist's name, fatal\n"
               "                               messages, configuration problems, an empty\n"
               "                               range and the summary remain\n"
               "          -n, --no-update      compare with HoldDown.dat and LastRun.dat as\n"
               "                               usual, but write none of the lasting files\n"
               "              --fail-on-findings\n"
               "                               exit with 1 when the report lists findings\n"
               "              --fail-on-new    exit with 1 when the report lists new findings\n"
               "                               (checkchanges)\n"
               "              --json FILE      the findings as JSON Lines into FILE, in place of\n"
               "                               jsonfile (-: to stdout, the console to stderr)\n"
               "              --split-nets     also a report per net, in results/NAME.n.nets/,\n"
               "                               with index.txt and index.csv\n"
               "              --html FILE      one HTML page of the run into FILE, in place of\n"
               "                               htmlfile\n"
               "              --diff FILE      check the list the nodediff FILE (or an archive's\n"
               "                               nodediff.*, *.Dnn) makes of the nodelist whose\n"
               "                               first line is its first line\n"
               "              --write-list DIR also write that list into DIR (CR LF, Ctrl-Z),\n"
               "                               never over a file there\n"
               "              --segment FILE   check the part FILE (a Zone, Region, Host or Hub\n"
               "                               and what stands under it) inside the nodelist\n"
               "                               it joins; only its findings, nothing lasting\n"
               "              --zone Z[:R[:H]] where a segment without a unique place goes\n"
               "              --all            list the findings of [accepted] too, marked\n"
               "                               [accepted] (they still do not count)\n"
               "              --check-config   read Zorvane.cfg as a run would and show its\n"
               "                               sections, switches, rules and every problem\n"
               "                               with its line; no nodelist, nothing written\n"
               "              --format gnu     one line per finding, PATH:LINE: Z:N/F MESSAGE\n"
               "                               DETAIL [CHECK], in place of the banner and the\n"
               "                               lines --quiet hides (text: the usual console)\n"
               "              --list-checks    every [checks] key, whether Zorvane.cfg switches\n"
               "                               it on, and its messages; nothing written\n"
               "          -h, --help           this text\n"
               "          -V, --version        the version\n"
               "          --                   ends the options\n"
               "\n"
               " environment: ZORVANE_DIR      program directory when --dir is not given;\n"
               "                               without either: the executable's directory,\n"
               "                               or for an installed copy (no Zorvane.cfg\n"
               "                               beside it) $XDG_DATA_HOME/zorvane, made on\n"
               "                               first use (default ~/.local/share/zorvane)\n"
               "              ZORVANE_TODAY    YYYY-MM-DD in place of today's date (tests)\n"
               "\n"
               " exit status: 0 complete run, 1 findings with --fail-on-findings (new\n"
               "              findings with --fail-on-new),\n"
               "              8 fatal error (see ZORVN.log); --check-config: 0 no\n"
               "              problem, 1 problems found\n"
               "\n"
               " Example: zorvane /fido/nodelist/nodelist.309\n"
               "          zorvane --quiet '/fido/nodelist/nodelist.*'\n"
               "          zorvane /fido/inbound/NODELIST.Z09\n"
               "          unzip -p /fido/inbound/NODELIST.Z09 | zorvane -\n"
               "          cron, mailing only on change (checkchanges):\n"
               "          /usr/local/bin/zorvane --quiet --fail-on-new \\\n"
               "              -d ~/fido/zorvane '/fido/nodelist/nodelist.*'\n"
               "\n");
}

// The version stands here without the padding of the banner, so the line holds exactly one blank
// whatever the version's length.
void showversion() { writeconsole(Stream::out, std::string("zorvane ") + ZORVANE_VERSION + "\n"); }

// Either ends the run or hands back the very vector it was given. {"-"} and {"a", "b"} pass, while
// {} and {"a", "-"} do not. Whether the paths exist or can be read is not looked at here.
const std::vector<std::string>& checkarguments(const std::vector<std::string>& arguments) {
  if (arguments.empty()) fatal("Incorrect use of program.", "", ConsoleForm::usage);
  // Standard input is the list itself: there is nothing to choose between.
  if (arguments.size() > 1 && std::find(arguments.begin(), arguments.end(), "-") != arguments.end())
    fatalwithdetail("Incorrect use of program.", "", ConsoleForm::help,
                    "Standard input (-) is the only nodelist of its run.");
  // A reference to the parameter, not a copy: the caller's vector must outlive every use of the
  // result, so a temporary must not be passed where the result is kept.
  return arguments;
}

// Goes to the console only; unlike showconfigproblems it takes no log and leaves no line there.
void showincorrectrule() {
  showmessage("Incorrect rule found in configuration file.");
  showmessage("Run zorvane --check-config to see which.");
}

// The count is printed as given, 0 included, so the caller has to decide whether there is anything
// to report.
void showconfigproblems(Log& log, std::size_t count) {
  // Kept apart from the hint because the two outputs join them differently: the console gets one
  // sentence after the other in a single line, the log gets them as message and detail.
  const std::string message = "Configuration problems: " + std::to_string(count) + ".";
  constexpr std::string_view hint = "Run zorvane --check-config to see which.";
  showmessage(message + " " + std::string(hint));
  writelog(log, markinfo, message, hint);
}

void showemptyrange(Log& log, const Settings& settings) {
  std::string range = rangetext(settings.resultzone, settings.resultregion, settings.resulthost, settings.resulthub);
  // rangetext closes with a colon and a blank, which suit a heading but not the brackets here:
  // "Zone 6, Region 653: " becomes "Zone 6, Region 653". The text must have at least these two
  // characters, since the subtraction is unsigned.
  range.resize(range.size() - 2);  // its ": "
  const std::string message = "The range (" + range + ") holds no entry of the list.";
  showmessage(message);
  writelog(log, markinfo, message, "");
}

void showgoodbye() { writeconsole(Stream::out, "\n\n Thanks for using Zorvane!\n\n\n"); }

// The ending depends on changes. With 12 errors, a null pointer gives "Errors found: 12."; a
// comparison with 3 added and 2 fixed gives "Errors found: 12 (3 new, 2 fixed)."; and changes
// without a comparison says so in words. The pointer is tested first because it is null by
// default, and compared is tested before the counts, which are shown only when it is set.
void showsummary(std::int64_t errors, const ReportChanges* changes) {
  std::string summary = "Errors found: " + std::to_string(errors);
  if (changes == nullptr)
    summary += ".";
  else if (changes->compared)
    summary += " (" + std::to_string(changes->added) + " new, " + std::to_string(changes->fixed.size()) + " fixed).";
  else
    summary += " (no earlier list to compare with).";
  showmessage(summary);
}

namespace {

// Text from the list or the command line on the console: it cannot steer
// the terminal.
void appendshowable(std::string& to, std::string_view text) {
  // The cast matters where char is signed: bytes from 128 up would be negative there, count as
  // below 32 and turn into "?". With it they pass unchanged. Tabs and line ends are masked too, so
  // one finding cannot spread over two lines, and the length of the text stays the same.
  for (const char c : text) to += (static_cast<unsigned char>(c) < 32 || c == 127) ? '?' : c;
}

}  // namespace

std::string gnuline(std::string_view path, const ReportItem& item) {
  std::string line;
  appendshowable(line, path);
  line += ':';
  const EntryPosition& p = item.position;
  // Without a keyword the finding belongs to no single entry, so both line number and address are
  // left out. An entry whose line is not above 0 still shows its address: "n.352: 2:280/5 ...".
  if (p.keyword != Keyword::none) {
    if (item.line > 0) line += std::to_string(item.line) + ":";
    line += " " + std::to_string(p.zone) + ":" + std::to_string(p.net) + "/" + std::to_string(p.node);
  }
  // Blanks at the end are dropped before anything follows, so that a message and its bracketed
  // check stand one blank apart. The empty test keeps back() from being called on a text made up
  // of blanks alone.
  std::string_view text = reporttext(item);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  line += ' ';
  appendshowable(line, text);
  if (!item.check.empty()) {
    line += " [";
    appendshowable(line, item.check);
    line += ']';
  }
  if (item.accepted) line += " [accepted]";
  return line;
}

void showgnulines(std::string_view path, const ArrangedItems& items) {
  // Written in pieces: a list with a million findings is no one string.
  std::string chunk;
  // Appends one finding with its line end and empties the chunk once it has reached 65536 bytes.
  // The size is tested after appending, so a chunk can exceed that by part of a line, but a line
  // is never split between two writes.
  const auto show = [&](const ReportItem& item) {
    chunk += gnuline(path, item);
    chunk += '\n';
    if (chunk.size() >= 65536) {
      writeconsole(Stream::out, chunk);
      chunk.clear();
    }
  };
  // Both loops share one chunk, so the order of the output is fixed by these two lines: items.list
  // first, then items.entries.
  for (const ReportItem& item : items.list) show(item);
  for (const ReportItem& item : items.entries) show(item);
  // Writes what stayed below the limit; without this the last findings would be lost. With no
  // findings at all nothing is written.
  if (!chunk.empty()) writeconsole(Stream::out, chunk);
}
