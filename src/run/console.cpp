#include "run/console.h"

#include <algorithm>
#include <string_view>

#include "common/text.h"
#include "output/fatal.h"

#ifndef ZORVANE_VERSION
#define ZORVANE_VERSION "0.95"
#endif

namespace {

// text right-aligned in width characters.
std::string padleft(std::string_view text, std::size_t width) {
  return std::string(text.size() < width ? width - text.size() : 0, ' ').append(text);
}

}  // namespace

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
               "                               resultrange (0 or a missing part: any)\n"
               "          -j, --jobs N         threads that check the entries (default: the\n"
               "                               cores, at most 16; small lists use one)\n"
               "          -q, --quiet          no banner and no progress lines: only fatal\n"
               "                               messages and the summary\n"
               "              --fail-on-findings\n"
               "                               exit with 1 when the report lists findings\n"
               "              --json FILE      the findings as JSON Lines into FILE, in place of\n"
               "                               jsonfile (-: to stdout, the console to stderr)\n"
               "              --split-nets     also a report per net, in results/NAME.n.nets/\n"
               "              --all            list the findings of [accepted] too, marked\n"
               "                               [accepted] (they still do not count)\n"
               "              --check-config   read Zorvane.cfg as a run would and show its\n"
               "                               sections, switches, rules and every problem\n"
               "                               with its line; no nodelist, nothing written\n"
               "          -h, --help           this text\n"
               "          -V, --version        the version\n"
               "          --                   ends the options\n"
               "\n"
               " environment: ZORVANE_DIR      program directory when --dir is not given;\n"
               "                               without either: the executable's directory\n"
               "\n"
               " exit status: 0 complete run, 1 findings with --fail-on-findings,\n"
               "              8 fatal error (see ZORVN.log); --check-config: 0 no\n"
               "              problem, 1 problems found\n"
               "\n"
               " Example: zorvane /fido/nodelist/nodelist.309\n"
               "          zorvane --dir ~/fido/zorvane --quiet '/fido/nodelist/nodelist.*'\n"
               "          zorvane /fido/inbound/NODELIST.Z09\n"
               "          unzip -p /fido/inbound/NODELIST.Z09 | zorvane -\n"
               "\n");
}

void nameentryline(FatalError& failure, std::string_view asread, std::int64_t number) {
  failure.detail = "Nodelist line " + std::to_string(number) + ": " + showabletext(asread);
}

void showversion() { writeconsole(Stream::out, std::string("zorvane ") + ZORVANE_VERSION + "\n"); }

const std::vector<std::string>& checkarguments(const std::vector<std::string>& arguments) {
  if (arguments.empty()) fatal("Incorrect use of program.", "", ConsoleForm::usage);
  // Standard input is the list itself: there is nothing to choose between.
  if (arguments.size() > 1 && std::find(arguments.begin(), arguments.end(), "-") != arguments.end())
    fatalwithdetail("Incorrect use of program.", "", ConsoleForm::help,
                    "Standard input (-) is the only nodelist of its run.");
  return arguments;
}

void showincorrectrule() {
  showmessage("Incorrect rule found in configuration file.");
  showmessage("Run zorvane --check-config to see which.");
}

void showgoodbye() { writeconsole(Stream::out, "\n\n Thanks for using Zorvane!\n\n\n"); }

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
