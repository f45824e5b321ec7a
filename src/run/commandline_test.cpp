// End-to-end runs of the program with its options: help and version, the
// program directory, quiet runs, the summary, the exit codes, the split of
// stdout and stderr, and the messages that say what went wrong and where.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "testsupport/programdir.h"

namespace {

// Every section present, so the log holds only the run's own lines.
const char* const minimalconfig =
    "[general]\n[checks]\n[baud rates]\n300\n[modem flags]\nV34\n[modem user flags]\nX\n"
    "[isdn flags]\nX75\n[isdn user flags]\nX\n[internet flags]\nIBN\n[internet user flags]\nX\n"
    "[other flags]\nCM\n[other user flags]\nU\n[rules]\n";

// A zone, its host and one ordinary node, whose line begins with a comma because its keyword field
// is empty. With minimalconfig this gives no findings, which the expected count of 0 and exit code
// 0 below rest on. There is no ID line, so these runs have no list date to speak of.
const std::string cleanlist = "Zone,2,Z,L,S,1-1-1,300,CM\r\nHost,240,H,L,S,1-1-1,300,CM\r\n,1,N,L,S,1-1-1,300,CM\r\n";
// Two entries with too few fields: two findings whatever is switched on.
const std::string listwithfindings = "Zone,2,Z,L,S,1-1-1,300,CM\r\nHost,240,H,L\r\n,1,N\r\n";

// What a run without quiet writes to stdout first. Several tests compare it whole, so a change to
// the program's banner has to be made here too. The blanks around the version are literal: a
// version text of another length moves the closing star of that line.
const std::string banner =
    "\n\n\n"
    " ************************************************\n"
    " *                    Zorvane                   *\n"
    " *             FTN Nodelist Auditor             *\n"
    " *                 Version " ZORVANE_VERSION_TEXT
    "                 *\n"
    " *                                              *\n"
    " *   Zorvane project, MIT licence (Jan 2000)    *\n"
    " *    Documentation and contact: see README     *\n"
    " ************************************************\n"
    "\n\n";

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Runs the executable of exe from the directory cwd, with ZORVANE_DIR set
// to variable unless it is empty.
RunOutput runfrom(const TempProgramDir& exe, const std::string& cwd, const std::vector<std::string>& args,
                  const std::string& variable = "", Streams streams = Streams::merged) {
  // The directory is changed first, so a relative value in variable, such as ".", is resolved by
  // the program against cwd.
  std::string command = "cd " + shellquoted(cwd) + " && ";
  // With an empty variable no export is written, so the program gets whatever environment
  // runcommand passes on; an empty ZORVANE_DIR cannot be tested through this function.
  if (!variable.empty()) command += "export ZORVANE_DIR=" + shellquoted(variable) + "; ";
  // exec puts the program in the shell's place, so the exit code that comes back is the program's
  // own. The executable is named by its full path because cwd is usually another directory than
  // the one it lies in.
  command += "exec " + shellquoted(exe.path() + "zorvane");
  for (const std::string& a : args) command += " " + shellquoted(a);
  return runcommand(command, streams);
}

// The sample list in a program directory with the shipped configuration.
void writesample(const TempProgramDir& dir) {
  // Both files come from the source tree, and the tests below depend on what they give together:
  // 15 findings in all, 12 of them in zone 2, and the stored report nodelist.352.report. A change
  // to the shipped configuration or to the sample list can therefore make these expectations fail
  // although the program is unchanged.
  dir.write("Zorvane.cfg", sourcefile("config/Zorvane.cfg"));
  dir.write("nodelist.352", sourcefile("examples/nodelist.352"));
}

}  // namespace

TEST(CommandLine, HelpAndVersionGoToStdoutAndTouchNothing) {
  struct Case {
    std::vector<std::string> args;
    bool help;  // else the version
  } cases[] = {
      {{"--help"}, true},   {{"-h"}, true},         {{"-q", "--help", "nodelist.352"}, true},
      {{"-V", "-h"}, true}, {{"--version"}, false}, {{"-V"}, false},
      {{"--vers"}, false},
  };
  for (const Case& c : cases) {
    TempProgramDir dir;
    const RunOutput out = dir.run(c.args, "", Streams::apart);
    SCOPED_TRACE(c.args.front());
    EXPECT_EQ(out.exitcode, 0);
    EXPECT_EQ(out.errors, "");
    // The help is compared by its first line and by the options it must mention, so its wording
    // can change freely. The version line is compared whole, since scripts may read it.
    if (c.help) {
      EXPECT_TRUE(out.console.starts_with("\n usage:   zorvane [options] [--] <nodelist>...\n")) << out.console;
      for (const char* option : {"-d, --dir DIR", "-r, --range Z[:R[:H[:H]]]", "-q, --quiet", "--fail-on-findings",
                                 "--json FILE", "--split-nets", "-h, --help", "-V, --version", "ZORVANE_DIR", " --  "})
        EXPECT_TRUE(contains(out.console, option)) << option;
    } else {
      EXPECT_EQ(out.console, "zorvane " ZORVANE_VERSION_TEXT "\n");
    }
    // No program directory is needed: no log, no results.
    EXPECT_EQ(dir.list(), std::vector<std::string>{"zorvane"});
  }
}

// Each case has a usable configuration and list, so the bad option alone can be the cause of exit
// code 8. The cases cover unknown options, a missing value at the end of the arguments and a value
// given to a switch that takes none.
TEST(CommandLine, OptionsThatDoNotReadShowTheHelpOnStderr) {
  struct Case {
    std::vector<std::string> args;
    const char* line;
  } cases[] = {
      {{"--bogus", "list"}, " Unknown option (--bogus).\n"},
      {{"-x", "list"}, " Unknown option (-x).\n"},
      {{"-qx", "list"}, " Unknown option (-x).\n"},
      {{"list", "--dir"}, " Option needs a value (--dir).\n"},
      {{"list", "-r"}, " Option needs a value (-r).\n"},
      {{"--quiet=1", "list"}, " Option takes no value (--quiet).\n"},
      {{"--fail-on-findings=yes", "list"}, " Option takes no value (--fail-on-findings).\n"},
  };
  for (const Case& c : cases) {
    TempProgramDir dir;
    dir.write("Zorvane.cfg", minimalconfig);
    dir.write("list", cleanlist);
    const RunOutput out = dir.run(c.args, "", Streams::apart);
    SCOPED_TRACE(c.line);
    EXPECT_EQ(out.exitcode, 8);
    // The banner alone on stdout, no summary; with -q neither the banner
    // nor the help, but the message before the reason.
    if (c.args.front() == "-qx") {
      EXPECT_EQ(out.errors, " Incorrect use of program.\n" + std::string(c.line));
      EXPECT_EQ(out.console, "");
    } else {
      EXPECT_TRUE(out.errors.starts_with(c.line)) << out.errors;
      EXPECT_TRUE(contains(out.errors, "\n usage:   zorvane [options] [--] <nodelist>...\n")) << out.errors;
      EXPECT_TRUE(contains(out.errors, "--fail-on-findings"));
      EXPECT_EQ(out.console, banner);
    }
    // The whole log is compared, so it also proves that nothing else was logged. It is the same
    // for the quiet case and the others: the refused option is named on stderr but not in the log.
    EXPECT_EQ(maskstamps(dir.log()),
              "\n"
              "*  DD.MM.YYYY HH:MM:SS Zorvane started.\n"
              "!  DD.MM.YYYY HH:MM:SS Incorrect use of program. \n"
              "*  DD.MM.YYYY HH:MM:SS Zorvane ended.\n");
  }
}

TEST(CommandLine, DoubleDashEndsTheOptionsAndOptionsMayFollowTheNodelist) {
  TempProgramDir dir;
  dir.write("Zorvane.cfg", minimalconfig);
  dir.write("-q", cleanlist);
  // The file is really called -q. After "--" the argument is a file name, and the line that names
  // the list would be the same in a quiet run, so it shows that the file was taken as the list.
  RunOutput out = dir.run({"--", "-q"});
  EXPECT_EQ(out.exitcode, 0) << out.console;
  EXPECT_TRUE(contains(out.console, " Checking nodelist -q\n")) << out.console;

  dir.write("list", cleanlist);
  out = dir.run({"list", "-q"});
  EXPECT_EQ(out.exitcode, 0);
  // The comparison is with the whole output: the missing banner shows that -q still counts when it
  // comes after the nodelist.
  EXPECT_EQ(out.console, " Checking nodelist list\n Errors found: 0.\n");
}

TEST(CommandLine, QuietShowsTheListFatalMessagesAndTheSummaryAlone) {
  TempProgramDir dir;
  writesample(dir);
  // The second run checks the same list again, which quiet says too.
  const std::string again = " nodelist.352 was checked before (December 18, 2026, same entries): no new list.\n";
  // The order of the two spellings matters, because both runs share one directory. quiet[1] tells
  // them apart: it is 'q' in "-q", the first run, where nothing is added, and '-' in "--quiet",
  // the second, where the line about the repeated list is expected. The second run still has no
  // earlier list to compare with, since the same list checked twice does not count as one.
  for (const char* quiet : {"-q", "--quiet"}) {
    const RunOutput out = dir.run({quiet, "nodelist.352"}, "", Streams::apart);
    EXPECT_EQ(out.exitcode, 0);
    EXPECT_EQ(out.console, " Checking nodelist nodelist.352\n" + std::string(quiet[1] == '-' ? again : "") +
                               " Errors found: 15 (no earlier list to compare with).\n");
    EXPECT_EQ(out.errors, "");
  }
  // The log and the report are those of any run.
  EXPECT_TRUE(dir.exists("results/nodelist.352.1"));
  EXPECT_TRUE(contains(dir.log(), "Checking nodelist nodelist.352\n"));

  // A fatal error: its message and reason, never the usage or the help.
  struct Case {
    std::vector<std::string> args;
    const char* errors;
  } cases[] = {
      {{"-q", "missing"}, " Could not open nodelist (missing)\n No such file.\n"},
      {{"-q"}, " Incorrect use of program.\n"},
      {{"--quiet", "--bogus", "nodelist.352"}, " Incorrect use of program.\n Unknown option (--bogus).\n"},
      {{"-q", "-", "nodelist.352"},
       " Incorrect use of program.\n Standard input (-) is the only nodelist of its run.\n"},
  };
  // The cases run in the directory the quiet runs above have used, so nodelist.352 is there and
  // the failures come from the other arguments. stdout must stay empty: not even the line that
  // names the list appears when no list could be opened.
  for (const Case& c : cases) {
    const RunOutput fatal = dir.run(c.args, "", Streams::apart);
    EXPECT_EQ(fatal.exitcode, 8);
    EXPECT_EQ(fatal.console, "");
    EXPECT_EQ(fatal.errors, c.errors);
  }
  // Without quiet the usage follows as before.
  const RunOutput loud = dir.run({"missing"}, "", Streams::apart);
  EXPECT_TRUE(loud.errors.starts_with(" Could not open nodelist (missing)\n No such file.\n\n usage:")) << loud.errors;
}

// Pairs configurations with lists and looks at the very end of the output. The last case sets the
// range to zone 3 while the list's entries are in zone 2, and the total is still 2: the range
// limits what the report lists, not what the summary counts.
TEST(CommandLine, SummaryEndsEveryCompleteRun) {
  struct Case {
    const char* config;
    std::string list;
    const char* summary;
  } cases[] = {
      {minimalconfig, cleanlist, " Errors found: 0.\n"},
      // Without keepresult: the records found.
      {minimalconfig, listwithfindings, " Errors found: 2.\n"},
      {"[general]\nkeepresult\n[checks]\n", listwithfindings, " Errors found: 2.\n"},
      // The report's total counts the whole list, whatever its range.
      {"[general]\nkeepresult\nresultrange 3\n[checks]\n", listwithfindings, " Errors found: 2.\n"},
  };
  for (const Case& c : cases) {
    TempProgramDir dir;
    dir.write("Zorvane.cfg", c.config);
    dir.write("list", c.list);
    const RunOutput out = dir.run({"list"});
    EXPECT_EQ(out.exitcode, 0);
    // ends_with is used so that text after the summary would fail the test too. The thanks and the
    // blank lines belong to the expected end, which fixes the order: thanks first, then the count.
    EXPECT_TRUE(out.console.ends_with("\n\n Thanks for using Zorvane!\n\n\n" + std::string(c.summary))) << out.console;
  }
  // A run that ends with a fatal error has none.
  TempProgramDir dir;
  dir.write("Zorvane.cfg", minimalconfig);
  dir.write("list", "Bogus,1,N,L,S,1-1-1,300,CM\r\n");
  // An unknown keyword ends the run in the middle of the list, so a count would cover just a part
  // of it.
  EXPECT_FALSE(contains(dir.run({"list"}).console, "Errors found"));
}

// Fixes three outcomes and which prevails: 0 for a complete run, 1 for findings when
// --fail-on-findings is given, and 8 for a fatal error or a usage error, with or without that
// option. The exit code follows the report's range, unlike the summary: with -r 3 the two findings
// in zone 2 give 0, with -r 2:0:240 they give 1.
TEST(CommandLine, ExitCodes) {
  // The three good entries come first, so the run fails while reading the list and not when
  // opening it.
  const std::string fatallist = cleanlist + "Bogus,2,N,L,S,1-1-1,300,CM\r\n";
  struct Case {
    const char* config;
    std::string list;
    std::vector<std::string> options;
    int exitcode;
  } cases[] = {
      {minimalconfig, cleanlist, {}, 0},
      {minimalconfig, listwithfindings, {}, 0},
      {minimalconfig, cleanlist, {"--fail-on-findings"}, 0},
      {minimalconfig, listwithfindings, {"--fail-on-findings"}, 1},
      {"[general]\nkeepresult\n[checks]\n", listwithfindings, {"--fail-on-findings"}, 1},
      // The report lists only its range: findings elsewhere do not count.
      {"[general]\nkeepresult\n[checks]\n", listwithfindings, {"--fail-on-findings", "-r", "3"}, 0},
      {"[general]\nkeepresult\n[checks]\n", listwithfindings, {"--fail-on-findings", "-r", "2:0:240"}, 1},
      {minimalconfig, fatallist, {}, 8},
      {minimalconfig, fatallist, {"--fail-on-findings"}, 8},
      {minimalconfig, listwithfindings, {"--fail-on-findings", "--bogus"}, 8},
  };
  for (const Case& c : cases) {
    TempProgramDir dir;
    dir.write("Zorvane.cfg", c.config);
    dir.write("list", c.list);
    std::vector<std::string> args = c.options;
    args.emplace_back("list");
    const RunOutput out = dir.run(args);
    // The message carries the configuration and the number of options, since there is no
    // SCOPED_TRACE here to tell which case failed.
    EXPECT_EQ(out.exitcode, c.exitcode) << c.config << " " << c.options.size() << "\n" << out.console;
  }
}

// Compares the report's range line for a range from the option, from the configuration and from
// both. An option replaces the configured range altogether, and an empty one, -r "", lifts it: the
// report then covers everything, with 15 errors instead of the 1 in zone 1, region 10, host 101. A
// region given as 0 is left out of the text, so 2:0:240:200 reads "Zone 2, Host 240, Hub 200".
TEST(CommandLine, RangeTakesThePlaceOfResultrange) {
  struct Case {
    const char* configrange;
    std::vector<std::string> options;
    const char* rangeline;
  } cases[] = {
      {"", {"-r", "2:24:241"}, "Report for Zone 2, Region 24, Host 241:    3 errors.\n"},
      {"", {"--range=2:0:240:200"}, "Report for Zone 2, Host 240, Hub 200:    6 errors.\n"},
      {"resultrange 1:10:101\n", {"--range", "2"}, "Report for Zone 2:    12 errors.\n"},
      {"resultrange 1:10:101\n", {"-r", ""}, "Report for all Zones, Regions, Hosts and Hubs:    15 errors.\n"},
      {"resultrange 1:10:101\n", {}, "Report for Zone 1, Region 10, Host 101:    1 errors.\n"},
  };
  for (const Case& c : cases) {
    TempProgramDir dir;
    std::string config = sourcefile("config/Zorvane.cfg");
    const std::size_t general = config.find("[general]\n");
    // Without this check a missing section would go unnoticed: npos plus 10 wraps round to 9, and
    // the insert below would put the range in the wrong place.
    ASSERT_NE(general, std::string::npos);
    // sizeof "[general]" is 10: nine characters and the terminating NUL, which here stands for the
    // newline after the heading. The text thus goes to the beginning of the next line, and as
    // configrange ends in a newline itself, the line that was there stays whole. An empty
    // configrange changes nothing.
    config.insert(general + sizeof "[general]", c.configrange);
    dir.write("Zorvane.cfg", config);
    dir.write("nodelist.352", sourcefile("examples/nodelist.352"));
    std::vector<std::string> args = c.options;
    args.emplace_back("nodelist.352");
    const RunOutput out = dir.run(args);
    ASSERT_EQ(out.exitcode, 0) << out.console;
    const std::string report = dir.read("results/nodelist.352.0");
    EXPECT_TRUE(contains(report, c.rangeline)) << report;
    // The total stays 15 in all cases, whatever the range line above it counts.
    EXPECT_TRUE(contains(report, "Total number of errors in nodelist: 15\n"));
  }
}

TEST(CommandLine, RangeThatHoldsNoEntryIsTold) {
  struct Case {
    std::vector<std::string> options;
    const char* told;  // nullptr: the range holds entries
  } cases[] = {
      // 653 meant as a net, read as a region.
      {{"-r", "6:653"}, "The range (Zone 6, Region 653) holds no entry of the list."},
      {{"-r", "2:0:653"}, "The range (Zone 2, Host 653) holds no entry of the list."},
      {{"-r", "1:10:240"}, "The range (Zone 1, Region 10, Host 240) holds no entry of the list."},
      {{"-r", "2:24:240:300"}, "The range (Zone 2, Region 24, Host 240, Hub 300) holds no entry of the list."},
      {{"-r", "2:0:240:200"}, nullptr},
      {{"-r", "2:24"}, nullptr},
      {{"-r", "1"}, nullptr},
      {{}, nullptr},
  };
  // One directory serves all runs of the loop, so the log grows from run to run and from the
  // second run on the list has been checked before. The expectations below allow for both.
  TempProgramDir dir;
  writesample(dir);
  for (const Case& c : cases) {
    // One thread, and the blocks of several, where only the lines of the
    // parts are parsed as they are read.
    for (const char* jobs : {"1", "3"}) {
      std::vector<std::string> args = c.options;
      args.insert(args.end(), {"-j", jobs, "nodelist.352"});
      // The range is args[1] only when there is one: with -r and its value args has five elements,
      // without them three, and args[1] would then be the value of -j.
      SCOPED_TRACE(args.front() + " " + (args.size() > 3 ? args[1] : "") + " -j " + jobs);
      // The log is appended to, so its length before the run is where this run's lines begin.
      // Without the cut a notice from an earlier case would be found in the cases that expect
      // none.
      const std::string before = dir.log();
      const RunOutput out = dir.run(args);
      // A range without entries is a notice and not an error: the run completes with 0.
      ASSERT_EQ(out.exitcode, 0) << out.console;
      const std::string log = maskstamps(dir.log().substr(before.size()));
      if (c.told == nullptr) {
        EXPECT_FALSE(contains(out.console, "holds no entry")) << out.console;
        EXPECT_FALSE(contains(log, "holds no entry")) << log;
        continue;
      }
      // The list's ID line is part of the expected text, which fixes the place of the notice:
      // directly below it, before any results.
      EXPECT_TRUE(
          contains(out.console, ";A ExampleNet Nodelist for Friday, December 18, 2026 -- Day number 352 : 12079\n " +
                                    std::string(c.told) + "\n"))
          << out.console;
      EXPECT_TRUE(contains(log, "\n*  DD.MM.YYYY HH:MM:SS " + std::string(c.told) + " \n")) << log;
      // Also in a cron job's mail.
      args.insert(args.begin(), "-q");
      const std::string quiet = dir.run(args).console;
      EXPECT_TRUE(quiet.starts_with(" Checking nodelist nodelist.352\n " + std::string(c.told) + "\n")) << quiet;
      // Only the beginning and the end are compared, because this list was checked a moment ago
      // and a quiet run says so between the two. The total is again that of the whole list,
      // although the range holds nothing.
      EXPECT_TRUE(quiet.ends_with("\n Errors found: 15 (no earlier list to compare with).\n")) << quiet;
    }
  }
  // resultrange alike.
  TempProgramDir configured;
  writesample(configured);
  std::string config = sourcefile("config/Zorvane.cfg");
  config.insert(config.find("[general]\n") + sizeof "[general]", "resultrange 6:653\n");
  configured.write("Zorvane.cfg", config);
  // Here the range comes from the configuration, inserted below the heading in the same way as in
  // RangeTakesThePlaceOfResultrange. The command line has no -r, so the notice must not depend on
  // the option.
  EXPECT_TRUE(contains(configured.run({"-q", "nodelist.352"}).console,
                       " The range (Zone 6, Region 653) holds no entry of the list.\n"));
}

// Checks the two streams first apart and then merged. Apart shows which stream a text goes to,
// merged shows the order in which a user sees it; neither can stand in for the other.
TEST(CommandLine, FatalMessagesGoToStderrInTheirOrder) {
  TempProgramDir dir;
  dir.write("Zorvane.cfg", minimalconfig);
  RunOutput out = dir.run({"missing"}, "", Streams::apart);
  EXPECT_EQ(out.exitcode, 8);
  EXPECT_EQ(out.console, banner);
  EXPECT_TRUE(
      out.errors.starts_with(" Could not open nodelist (missing)\n No such file.\n\n usage:   Zorvane <nodelist>\n"))
      << out.errors;

  // Through one pipe (2>&1) stdout is fully buffered: the banner comes
  // first only because it is flushed before the message.
  out = dir.run({"missing"});
  EXPECT_TRUE(out.console.starts_with(banner + " Could not open nodelist (missing)\n")) << out.console;

  // A complete run writes nothing to stderr.
  dir.write("list", listwithfindings);
  // Findings are results and not errors: this list has two, and stderr still stays empty.
  out = dir.run({"list"}, "", Streams::apart);
  EXPECT_EQ(out.exitcode, 0);
  EXPECT_EQ(out.errors, "");
  EXPECT_TRUE(out.console.starts_with(banner + " Checking nodelist list\n")) << out.console;

  // A usage error as well.
  out = dir.run({}, "", Streams::apart);
  EXPECT_EQ(out.console, banner);
  // With no argument at all there is no file and no option to blame, so the usage follows at once
  // without a line that gives a reason.
  EXPECT_TRUE(out.errors.starts_with("\n usage:   Zorvane <nodelist>\n")) << out.errors;
}

TEST(CommandLine, NodelistThatCannotBeCheckedIsNamedWithTheReason) {
  struct Case {
    const char* name;     // written into lists/ unless empty
    // Contents with NUL bytes are built with an explicit length, since a plain literal would end
    // at the first NUL. Where a hex escape is followed by a character that is a hex digit too, the
    // literal is split: in "\xfd" "7zXZ" the 7 would otherwise be read as part of the escape.
    std::string content;  // of the file
    const char* argument;
    const char* reason;  // ending in ": ", the beginning of the reason: libarchive's words follow
  } cases[] = {
      {"", "", "lists/missing", "No such file."},
      {"", "", "lists", "Is a directory."},
      {"nodelist.352", cleanlist, "lists/nodelist.4*", "No file matches."},
      {"", "", "nowhere/nodelist.*", "No file matches."},
      {"nodelist.z52", std::string("PK\x03\x04\x14\x00\x00\x00\x08\x00", 10) + "nodelist.352", "lists/nodelist.*",
       "Is a zip archive that cannot be read: "},
      {"nodelist.gz", std::string("\x1f\x8b\x08\x00", 4) + std::string(20, '\0'), "lists/nodelist.gz",
       "Is a gzip archive that cannot be read: "},
      {"nodelist.bz2", "BZh91AY&SY", "lists/nodelist.bz2", "Is a bzip2 archive that cannot be read: "},
      {"nodelist.xz",
       std::string("\xfd"
                   "7zXZ\x00\x00\x04",
                   8),
       "lists/nodelist.xz", "Is an xz archive that cannot be read: "},
      {"nodelist.7z", std::string("7z\xbc\xaf\x27\x1c\x00\x04", 8), "lists/nodelist.7z",
       "Is a 7z archive that cannot be read: "},
      {"nodelist.r52", std::string("Rar!\x1a\x07\x01\x00", 8), "lists/nodelist.r52",
       "Is a rar archive that holds no file."},
      {"nodelist.l52", std::string("\x2c\x5e-lh5-\x10\x00\x00\x00", 11), "lists/nodelist.l52",
       "Is an lha archive that cannot be read: "},
      {"nodelist.j52", std::string("\x60\xea\x29\x00", 4), "lists/nodelist.j52",
       "Is an arj archive, which cannot be read: unpack it first."},
      {"nodelist.a52", std::string("\x1a\x08NODELIST.352\x00\x10\x00\x00\x00", 19) + std::string(20, 'x'),
       "lists/nodelist.a52", "Is an arc archive, which cannot be read: unpack it first."},
      {"nodelist.exe", std::string("MZ\x90\x00\x03\x00", 6), "lists/nodelist.exe",
       "Is an executable, not a nodelist text."},
      {"", "", "zorvane", "Is an executable, not a nodelist text."},
  };
  for (const Case& c : cases) {
    TempProgramDir dir;
    dir.write("Zorvane.cfg", minimalconfig);
    // This file makes sure the directory lists exists in the cases that write nothing into it.
    // Otherwise the argument "lists" would be reported as missing and not as a directory.
    dir.write("lists/.keep", "");
    if (*c.name != '\0') dir.write(std::string("lists/") + c.name, c.content);
    const RunOutput out = dir.run({c.argument}, "", Streams::apart);
    SCOPED_TRACE(c.argument);
    EXPECT_EQ(out.exitcode, 8);
    // A reason that ends in ": " is continued by libarchive's own text, which can differ between
    // its versions, so in that case just the beginning is compared. A reason without that ending
    // is complete and must be followed directly by the usage.
    const bool whole = !std::string_view(c.reason).ends_with(": ");
    EXPECT_TRUE(out.errors.starts_with(" Could not open nodelist (" + std::string(c.argument) + ")\n " + c.reason +
                                       (whole ? "\n\n usage:" : "")))
        << out.errors;
    // This holds for both kinds: whatever libarchive says, the line ends in a full stop before the
    // usage begins.
    EXPECT_TRUE(contains(out.errors, ".\n\n usage:")) << out.errors;
    const auto log = splitlines(maskstamps(dir.log()));
    // The four lines are the blank one that opens a run, the start, the error and the end. The
    // error is therefore log[2], and the check must come before that index is used.
    ASSERT_EQ(log.size(), 4u);
    // The log has name and reason on one line, joined by a colon, where the console puts the name
    // in brackets and the reason on a line of its own.
    const std::string logged =
        "!  DD.MM.YYYY HH:MM:SS Could not open nodelist " + std::string(c.argument) + ": " + c.reason;
    if (whole) {
      EXPECT_EQ(log[2], logged);
    } else {
      EXPECT_TRUE(log[2].starts_with(logged)) << log[2];
    }
  }
}

// A pattern that matches several files must not fail because one of them is a broken archive.
// nodelist.z52 carries a plausible ID line after its first four bytes, so the test would also
// notice if that text were read as a list.
TEST(CommandLine, ArchiveBesideATextIsPassedOver) {
  TempProgramDir dir;
  dir.write("Zorvane.cfg", minimalconfig);
  dir.write("lists/nodelist.352", cleanlist);
  dir.write("lists/nodelist.z52", std::string("PK\x03\x04", 4) + ";A FidoNet Nodelist for Friday, December 25, 2026");
  // An ordinary text that ends at a Ctrl-Z is no arc archive.
  dir.write("lists/nodelist.359", "\x1a");
  // The pattern matches three files, and nodelist.352 is the one that can be checked: the .z52
  // cannot be unpacked and the .359 holds nothing but a Ctrl-Z.
  RunOutput out = dir.run({"lists/nodelist.*"});
  EXPECT_EQ(out.exitcode, 0) << out.console;
  EXPECT_TRUE(contains(out.console, " Checking nodelist lists/nodelist.352\n")) << out.console;
  // Now nothing usable is left: the first name is the broken archive and the second does not
  // exist. The message names both arguments, and the reason given is the archive's, not that a
  // file is missing.
  out = dir.run({"lists/nodelist.z52", "lists/nodelist.gz"});
  EXPECT_EQ(out.exitcode, 8);
  EXPECT_TRUE(contains(out.console,
                       " Could not open nodelist (lists/nodelist.z52 lists/nodelist.gz)\n"
                       " Is a zip archive that cannot be read: "))
      << out.console;
}

TEST(CommandLine, UnreadableNodelistIsNamedWithTheReason) {
  if (::geteuid() == 0) GTEST_SKIP() << "root reads files without read permission";
  TempProgramDir dir;
  dir.write("Zorvane.cfg", minimalconfig);
  dir.write("list", cleanlist);
  // With all permission bits removed the file still exists but cannot be opened, which must give
  // another reason than a missing file. The assertion stops the test if the mode could not be
  // changed.
  ASSERT_EQ(::chmod((dir.path() + "list").c_str(), 0), 0);
  const RunOutput out = dir.run({"list"});
  EXPECT_EQ(out.exitcode, 8);
  EXPECT_TRUE(contains(out.console, " Could not open nodelist (list)\n Permission denied.\n")) << out.console;
  EXPECT_TRUE(contains(dir.log(), " Could not open nodelist list: Permission denied.\n"));
}

// Each case puts one bad entry behind good lines and compares stderr whole. The message has the
// field in lower case, while the line shown below it keeps the case of the list. Both have control
// characters replaced by "?" one for one and are cut to 200 characters plus " ...", each counted
// by itself.
TEST(CommandLine, IllegalEntryIsShownWithItsLineNumber) {
  struct Case {
    std::string line;
    std::string message;
    // The cut counts from the start of the line: "Boss,1," has 7 characters, so 193 of the x
    // remain to make 200, and after "Zone," with its 5 there is room for 195 digits. A line of
    // exactly 200 gets no mark.
    std::string shown;
    // nullptr leaves out the comparison of the text; the length and the escape character are
    // checked in the log for every case.
    const char* logged;
  } cases[] = {
      {"Boss,1,N,L,S,1-1-1,300,CM", " Entry has illegal keyword (boss)\n", "Boss,1,N,L,S,1-1-1,300,CM",
       "Entry has illegal keyword boss\n"},
      {",0,N,L,S,1-1-1,300,CM", " Entry has illegal number (0)\n", ",0,N,L,S,1-1-1,300,CM",
       "Entry has illegal number 0\n"},
      // Control characters cannot reach the terminal; a long line is cut.
      {"Bo\x1b[2Jss,1,N\x07,L", " Entry has illegal keyword (bo?[2jss)\n", "Bo?[2Jss,1,N?,L",
       "Entry has illegal keyword bo?[2jss\n"},
      // A tab too: it would shift what follows on the terminal.
      {"Boss,1,N\tam,L\t", " Entry has illegal keyword (boss)\n", "Boss,1,N?am,L?", nullptr},
      {"Boss,1," + std::string(500, 'x'), " Entry has illegal keyword (boss)\n",
       "Boss,1," + std::string(193, 'x') + " ...", nullptr},
      // A title escape (OSC ... BEL), a colour (CSI), a C1 CSI byte and DEL in
      // the keyword, and in the number: each shown and logged as "?".
      {"\x1b]0;owned\x07\x1b[31mZ\x9b\x7f,1,N,L",
       " Entry has illegal keyword (?]0;owned?"
       "?[31mz?"
       "?)\n",
       "?]0;owned?"
       "?[31mZ?"
       "?,1,N,L",
       "Entry has illegal keyword ?]0;owned?"
       "?[31mz?"
       "?\n"},
      {"Zone,\x1b[2J,N,L", " Entry has illegal number (?[2j)\n", "Zone,?[2J,N,L", "Entry has illegal number ?[2j\n"},
      // A field of 10 MB: 200 characters and the mark, on the console and
      // in the log, never the megabytes.
      {std::string(10'000'000, 'K') + ",1,N,L", " Entry has illegal keyword (" + std::string(200, 'k') + " ...)\n",
       std::string(200, 'K') + " ...", nullptr},
      {"Zone," + std::string(10'000'000, '9'), " Entry has illegal number (" + std::string(200, '9') + " ...)\n",
       "Zone," + std::string(195, '9') + " ...", nullptr},
      // Exactly 200 characters are not cut.
      {"Boss,1," + std::string(193, 'x'), " Entry has illegal keyword (boss)\n", "Boss,1," + std::string(193, 'x'),
       nullptr},
  };
  for (const Case& c : cases) {
    TempProgramDir dir;
    dir.write("Zorvane.cfg", minimalconfig);
    // The bad entry is the fifth line of the file. The ID line, the comment and the empty line
    // count as well, so the number told is the one an editor shows.
    dir.write("list", ";A Test list\r\n;S comment\r\n\r\nZone,2,Z,L,S,1-1-1,300,CM\r\n" + c.line + "\r\n");
    const RunOutput out = dir.run({"list"}, "", Streams::apart);
    EXPECT_EQ(out.exitcode, 8);
    EXPECT_EQ(out.errors, c.message + " Nodelist line 5: " + c.shown + "\n");
    // The log line shows the field as the console does.
    if (c.logged != nullptr) {
      EXPECT_TRUE(contains(dir.log(), c.logged)) << dir.log();
    }
    const std::string log = dir.log();
    const std::size_t entry = log.find("Entry has illegal ");
    ASSERT_NE(entry, std::string::npos) << log;
    const std::string logline = log.substr(entry, log.find('\n', entry) - entry);
    // The longest case needs 230 characters: 18 for "Entry has illegal ", 8 for "keyword ", 200 of
    // the field and 4 for the mark. The limit leaves a little room and still fails at once if an
    // uncut field of 10 MB gets through.
    EXPECT_LE(logline.size(), 240U);
    EXPECT_EQ(logline.find('\x1b'), std::string::npos);
  }
}

// Runs the same executable with the option, the variable, both and neither. The option prevails
// over the variable, and the executable's own directory is used when neither is given.
TEST(ProgramDirectory, FromTheOptionTheVariableOrTheExecutable) {
  struct Case {
    const char* option;    // "" for none, else "data" or "other"
    const char* variable;  // the same
    const char* used;      // "data", "other" or "exe"
  } cases[] = {
      {"data", "", "data"},
      {"", "data", "data"},
      {"data", "other", "data"},
      {"", "", "exe"},
  };
  for (const Case& c : cases) {
    // Each of these directories could serve as the program directory, as all three get a
    // configuration. A wrong choice therefore does not end in an error; it shows in where the log
    // and the results appear.
    TempProgramDir exe, data, other;
    exe.write("Zorvane.cfg", minimalconfig);
    for (const TempProgramDir* d : {&data, &other}) {
      d->write("Zorvane.cfg", minimalconfig);
      d->write("list", cleanlist);
    }
    const auto pathof = [&](std::string_view name) {
      return name == "data" ? data.path() : name == "other" ? other.path() : exe.path();
    };
    std::vector<std::string> args;
    if (*c.option != '\0') args = {"--dir", pathof(c.option)};
    // The list is given with its full path, so it is found whichever program directory is in use.
    args.push_back(data.path() + "list");
    const RunOutput out = runfrom(exe, exe.path(), args, *c.variable != '\0' ? pathof(c.variable) : "");
    SCOPED_TRACE(std::string(c.option) + "/" + c.variable);
    EXPECT_EQ(out.exitcode, 0) << out.console;
    const std::string used = pathof(c.used);
    EXPECT_TRUE(contains(out.console, " Errors found: 0.\n"));
    for (const TempProgramDir* d : {&exe, &data, &other}) {
      // Comparing with d->path() == used checks both sides at once: the log must be in the chosen
      // directory and must not be in the other two. The same goes for the results.
      EXPECT_EQ(d->exists("ZORVN.log"), d->path() == used) << d->path();
      EXPECT_EQ(d->exists("results"), d->path() == used) << d->path();
    }
  }
}

TEST(ProgramDirectory, NewDirectoryGetsACopyOfTheTemplate) {
  TempProgramDir exe, data;
  exe.write("Zorvane.cfg", sourcefile("config/Zorvane.cfg"));
  data.write("nodelist.352", sourcefile("examples/nodelist.352"));
  // Without the trailing "/" and through the variable as well.
  const std::string dirpath = data.path().substr(0, data.path().size() - 1);
  RunOutput out = runfrom(exe, dirpath, {"nodelist.352"}, ".");
  ASSERT_EQ(out.exitcode, 0) << out.console;
  // The path is shown as it was given: ZORVANE_DIR is ".", so the message says ./Zorvane.cfg,
  // while the template has its full path.
  EXPECT_TRUE(contains(out.console, " Created ./Zorvane.cfg from the template " + exe.path() +
                                        "Zorvane.cfg; edit it to suit your network.\n"))
      << out.console;
  EXPECT_EQ(data.read("Zorvane.cfg"), sourcefile("config/Zorvane.cfg"));
  // No Zorvane.cfg.new may be left beside the finished copy.
  EXPECT_FALSE(data.exists("Zorvane.cfg.new"));
  // The run goes on with the fresh copy and gives the stored report, so creating the file costs
  // the user no second start.
  EXPECT_EQ(maskstamps(data.read("results/nodelist.352.0")), sourcefile("src/run/testdata/nodelist.352.report"));
  EXPECT_TRUE(contains(maskstamps(data.log()), "*  DD.MM.YYYY HH:MM:SS Configuration file created from template " +
                                                   exe.path() + "Zorvane.cfg\n"))
      << data.log();
  EXPECT_FALSE(exe.exists("ZORVN.log"));

  // The next run keeps the copy as the user edited it.
  data.write("Zorvane.cfg", "[general]\n[checks]\n");
  // The template still lies beside the executable and differs from the edited file, so a copy made
  // again would show in the comparison below. The directory is given without its final slash, this
  // time through the option.
  out = exe.run({"--dir", dirpath, data.path() + "nodelist.352"});
  EXPECT_EQ(out.exitcode, 0);
  EXPECT_FALSE(contains(out.console, "template"));
  EXPECT_EQ(data.read("Zorvane.cfg"), "[general]\n[checks]\n");
}

TEST(ProgramDirectory, DirectoryThatCannotBeUsedIsFatal) {
  TempProgramDir exe, data;
  exe.write("Zorvane.cfg", minimalconfig);
  data.write("afile", "");
  struct Case {
    std::string option;
    std::string variable;
    std::string named;
    const char* reason;
  } cases[] = {
      {data.path() + "missing", "", data.path() + "missing", "No such directory."},
      {"", data.path() + "afile", data.path() + "afile", "Is not a directory."},
      {"", data.path() + "afile/x", data.path() + "afile/x", "Is not a directory."},
  };
  // The three cases are a directory that does not exist, a file in its place and a path that leads
  // through a file. The last one counts as "not a directory" and not as missing.
  for (const Case& c : cases) {
    std::vector<std::string> args;
    if (!c.option.empty()) args = {"-d", c.option};
    args.emplace_back("list");
    const RunOutput out = runfrom(exe, exe.path(), args, c.variable, Streams::apart);
    EXPECT_EQ(out.exitcode, 8);
    // The comparison is with all of stderr: no usage follows, since the arguments themselves were
    // well formed.
    EXPECT_EQ(out.errors, " Could not use program directory (" + c.named + ")\n " + c.reason + "\n");
  }
  // Looked at after all cases: no log and no copy of the configuration may have been made in
  // either directory. The executable is listed because TempProgramDir puts it there.
  EXPECT_EQ(exe.list(), (std::vector<std::string>{"Zorvane.cfg", "zorvane"}));
  EXPECT_EQ(data.list(), (std::vector<std::string>{"afile", "zorvane"}));
}

TEST(ProgramDirectory, FailuresInTheExecutablesDirectoryPointToDir) {
  TempProgramDir dir;
  dir.write("list", cleanlist);
  RunOutput out = dir.run({"list"}, "", Streams::apart);
  EXPECT_EQ(out.exitcode, 8);
  EXPECT_EQ(out.errors,
            " Could not open configuration file.\n"
            " Give --dir DIR or set ZORVANE_DIR to use another program directory.\n");

  TempProgramDir nolog;
  nolog.write("Zorvane.cfg", minimalconfig);
  nolog.write("list", cleanlist);
  nolog.write("ZORVN.log/placeholder", "");  // a directory where the log should be
  out = nolog.run({"list"}, "", Streams::apart);
  EXPECT_EQ(out.exitcode, 8);
  // The file below ZORVN.log makes that name a directory, so it cannot be opened as a log. The
  // configuration is in order here, which leaves the log as the one cause.
  EXPECT_EQ(out.errors,
            "Could not open log file.\n"
            " Give --dir DIR or set ZORVANE_DIR to use another program directory.\n");

  // A directory given on purpose needs no hint.
  out = dir.run({"--dir", nolog.path(), "list"}, "", Streams::apart);
  EXPECT_EQ(out.exitcode, 8);
  // The same failure as above, but without the line about --dir: the user has already chosen the
  // directory, and the advice would lead nowhere.
  EXPECT_EQ(out.errors, "Could not open log file.\n");
}

TEST(ProgramDirectory, WithoutTemplateANewDirectoryIsFatal) {
  TempProgramDir exe, data;
  data.write("list", cleanlist);
  const RunOutput out = runfrom(exe, data.path(), {"--dir", data.path(), "list"}, "", Streams::apart);
  EXPECT_EQ(out.exitcode, 8);
  // The path ends in a slash. Searching backwards from size - 2 passes over it and finds the one
  // before: "/tmp/x/" has size 7, rfind from 5 gives 4, and the first 5 characters are "/tmp/".
  // The template is thus expected at "/tmp/share/zorvane/Zorvane.cfg", next to the directory of
  // the executable.
  const std::string installed =
      exe.path().substr(0, exe.path().rfind('/', exe.path().size() - 2) + 1) + "share/zorvane/Zorvane.cfg";
  EXPECT_EQ(out.errors, " Could not open configuration file.\n No template to copy: neither " + installed + " nor " +
                            exe.path() + "Zorvane.cfg exists.\n");
  EXPECT_FALSE(data.exists("Zorvane.cfg"));
  // The directory itself was usable, so the failure is logged there even though no configuration
  // could be made.
  EXPECT_TRUE(contains(data.log(), "Could not open configuration file. " + data.path() + "Zorvane.cfg\n"));
}

// An installed copy (bin/zorvane, share/zorvane/Zorvane.cfg, no Zorvane.cfg
// beside the program) keeps its program directory in the user's data
// home, made for the user alone on first use; a copy with its Zorvane.cfg
// beside it, --dir and ZORVANE_DIR are as before.
TEST(ProgramDirectory, InstalledCopyLivesInTheDataHome) {
  namespace fs = std::filesystem;
  // The steps build on one another. The installed tree has to stay without a Zorvane.cfg in
  // prefix/bin until the last step, and each run that must create nothing gets a home of its own,
  // h6 to h8, whose absence can then be checked.
  TempProgramDir t;
  const std::string root = t.path();
  t.write("prefix/share/zorvane/Zorvane.cfg", sourcefile("config/Zorvane.cfg"));
  t.write("lists/nodelist.352", sourcefile("examples/nodelist.352"));
  t.write("afile", "");
  fs::create_directories(root + "prefix/bin");
  fs::copy_file(root + "zorvane", root + "prefix/bin/zorvane");
  const std::string program = root + "prefix/bin/zorvane";
  const std::string templatefile = root + "prefix/share/zorvane/Zorvane.cfg";
  // The program run with the given environment alone.
  const auto runwith = [&](const std::vector<std::string>& environment, const std::vector<std::string>& args) {
    // env -i starts from an empty environment, so HOME, XDG_DATA_HOME or ZORVANE_DIR of whoever
    // runs the tests can neither change the result nor have files written to a real home. The run
    // starts in lists, where nodelist.352 is found by its bare name.
    std::string command = "cd " + shellquoted(root + "lists") + " && exec env -i";
    for (const std::string& e : environment) command += " " + shellquoted(e);
    command += " " + shellquoted(program);
    for (const std::string& a : args) command += " " + shellquoted(a);
    return runcommand(command, Streams::apart);
  };
  const auto modeof = [](const std::string& path) {
    struct stat st {};
    // A path that does not exist gives 0, which can never equal 0700, so a missing directory fails
    // the comparison instead of stopping the test.
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0u;
  };
  struct Case {
    std::vector<std::string> environment;
    std::string home;
  } cases[] = {
      {{"HOME=" + root + "h1"}, root + "h1/.local/share/zorvane/"},
      {{"HOME=" + root + "h2/"}, root + "h2/.local/share/zorvane/"},
      {{"HOME=" + root + "h3", "XDG_DATA_HOME=" + root + "xdg/data"}, root + "xdg/data/zorvane/"},
      // Empty or relative: no data home of its own.
      {{"HOME=" + root + "h4", "XDG_DATA_HOME="}, root + "h4/.local/share/zorvane/"},
      {{"HOME=" + root + "h5", "XDG_DATA_HOME=data"}, root + "h5/.local/share/zorvane/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.home);
    RunOutput out = runwith(c.environment, {"nodelist.352"});
    ASSERT_EQ(out.exitcode, 0) << out.console << out.errors;
    EXPECT_TRUE(contains(out.console, " Created " + c.home + "Zorvane.cfg from the template " + templatefile +
                                          "; edit it to suit your network.\n"))
        << out.console;
    EXPECT_TRUE(out.console.ends_with(" Errors found: 15 (no earlier list to compare with).\n")) << out.console;
    EXPECT_EQ(modeof(c.home), 0700u);
    // The first parent_path merely drops the final slash, the second goes one level up: from
    // h1/.local/share/zorvane/ to h1/.local/share. The directories made on the way must be closed
    // to others too, not just the last one.
    EXPECT_EQ(modeof(fs::path(c.home).parent_path().parent_path().string()), 0700u);
    std::ifstream report(c.home + "results/nodelist.352.0");
    EXPECT_EQ(maskstamps(std::string(std::istreambuf_iterator<char>(report), {})),
              sourcefile("src/run/testdata/nodelist.352.report"));
    std::ifstream log(c.home + "ZORVN.log");
    EXPECT_TRUE(contains(std::string(std::istreambuf_iterator<char>(log), {}),
                         "Configuration file created from template " + templatefile + "\n"));
    // The next run uses what is there.
    out = runwith(c.environment, {"-q", "nodelist.352"});
    EXPECT_EQ(out.exitcode, 0) << out.errors;
    EXPECT_EQ(out.console,
              " Checking nodelist nodelist.352\n nodelist.352 was checked before (December 18, 2026, same entries): no "
              "new list.\n Errors found: 15 (no earlier list to compare with).\n");
  }
  // With a usable XDG_DATA_HOME nothing is created below HOME, not even the directory itself.
  EXPECT_FALSE(fs::exists(root + "h3"));

  // --dir and ZORVANE_DIR still win; nothing is made in the data home.
  t.write("other/list", cleanlist);
  RunOutput out = runwith({"HOME=" + root + "h6", "ZORVANE_DIR=" + root + "other"}, {"nodelist.352"});
  EXPECT_EQ(out.exitcode, 0) << out.errors;
  // other has a list but no configuration, so the template is copied there as for any new
  // directory. The run after this one finds that copy and needs --dir alone.
  EXPECT_TRUE(contains(out.console, " Created " + root + "other/Zorvane.cfg from the template")) << out.console;
  out = runwith({"HOME=" + root + "h6"}, {"--dir", root + "other", "nodelist.352"});
  EXPECT_EQ(out.exitcode, 0) << out.errors;
  // Covers both runs above: HOME was set in each, and neither may have touched it.
  EXPECT_FALSE(fs::exists(root + "h6"));

  // The check makes nothing either.
  out = runwith({"HOME=" + root + "h7"}, {"--check-config"});
  EXPECT_EQ(out.exitcode, 8);
  // The file a run would create is named with its full path, so the user learns where the data
  // home is before anything exists there.
  EXPECT_EQ(out.errors, " Could not open configuration file. (" + root +
                            "h7/.local/share/zorvane/Zorvane.cfg)\n A run copies the template Zorvane.cfg here first; "
                            "this check creates nothing.\n");
  EXPECT_FALSE(fs::exists(root + "h7"));

  // A data home that cannot be made.
  out = runwith({"HOME=" + root + "afile"}, {"nodelist.352"});
  EXPECT_EQ(out.exitcode, 8);
  // HOME is a file here, so the directories below it cannot be made. The program reports the
  // directory it wanted and does not turn to another one.
  EXPECT_EQ(out.errors,
            " Could not use program directory (" + root + "afile/.local/share/zorvane/)\n Is not a directory.\n");

  // Without a data home the executable's directory, as before.
  out = runwith({}, {"nodelist.352"});
  EXPECT_EQ(out.exitcode, 8);
  // The template in prefix/share is there, yet it is not copied: beside the executable a
  // configuration is expected to exist, and the user is pointed to --dir instead.
  EXPECT_EQ(out.errors,
            " Could not open configuration file.\n"
            " Give --dir DIR or set ZORVANE_DIR to use another program directory.\n");
  // A copy with its Zorvane.cfg beside it is its own program directory.
  t.write("prefix/bin/Zorvane.cfg", minimalconfig);
  // This has to be the last step: from now on there is a Zorvane.cfg in prefix/bin, and the copy
  // no longer counts as installed. HOME is set, so the choice is between two possible places and
  // not forced.
  out = runwith({"HOME=" + root + "h8"}, {"nodelist.352"});
  EXPECT_EQ(out.exitcode, 0) << out.errors;
  EXPECT_TRUE(t.exists("prefix/bin/ZORVN.log"));
  EXPECT_FALSE(fs::exists(root + "h8"));
}
