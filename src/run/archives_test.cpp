// End-to-end runs on nodelists in archives (made here with libarchive) and
// on standard input: the same report as for the list unpacked, the newest
// of archives and lists, the archives that cannot be checked and why.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/archivewriter.h"
#include "testsupport/programdir.h"

namespace {

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Every section present, so the log holds only the run's own lines.
const char* const minimalconfig =
    "[general]\nkeepresult\n[checks]\n[baud rates]\n300\n[modem flags]\nV34\n[modem user flags]\nX\n"
    "[isdn flags]\nX75\n[isdn user flags]\nX\n[internet flags]\nIBN\n[internet user flags]\nX\n"
    "[other flags]\nCM\n[other user flags]\nU\n[rules]\n";

// A list of the given date; its one entry of too few fields is a finding.
std::string datedlist(const std::string& date, int daynumber) {
  return ";A TestNet Nodelist for " + date + " -- Day number " + std::to_string(daynumber) +
         " : 12345\r\nZone,2,Z,L,S,1-1-1,300,CM\r\nHost,240,H,L\r\n";
}

// The report without the lines that name the run and the list.
std::string reportbody(const std::string& report) {
  std::string body;
  std::size_t start = 0;
  while (start < report.size()) {
    const std::size_t end = report.find('\n', start);
    const std::string line = report.substr(start, end == std::string::npos ? std::string::npos : end - start + 1);
    if (!line.starts_with("Date/Time:") && !line.starts_with("Nodelist:")) body += line;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return body;
}

// The console's last line: the summary.
std::string summaryline(const std::string& console) {
  const std::size_t at = console.rfind('\n', console.size() > 1 ? console.size() - 2 : 0);
  return at == std::string::npos ? console : console.substr(at + 1);
}

std::string nodelistline(const std::string& report) {
  const std::size_t at = report.find("\nNodelist:    ");
  if (at == std::string::npos) return {};
  return report.substr(at + 14, report.find('\n', at + 1) - at - 14);
}

// The sample list with the shipped configuration, in a directory of its
// own: the report it gives unpacked.
std::string plainreport(std::string* summary = nullptr) {
  TempProgramDir dir;
  dir.write("Zorvane.cfg", sourcefile("config/Zorvane.cfg"));
  dir.write("lists/nodelist.352", sourcefile("examples/nodelist.352"));
  const RunOutput out = dir.run({"lists/nodelist.352"});
  EXPECT_EQ(out.exitcode, 0) << out.console;
  if (summary != nullptr) *summary = summaryline(out.console);
  return dir.read("results/nodelist.352.0");
}

// A program directory with the shipped configuration and lists/.
void prepare(const TempProgramDir& dir) {
  dir.write("Zorvane.cfg", sourcefile("config/Zorvane.cfg"));
  dir.write("lists/.keep", "");
}

}  // namespace

TEST(Archives, ArchivedListGivesTheReportOfTheListUnpacked) {
  struct Case {
    ArchiveFormat format;
    const char* name;
    std::vector<ArchiveFile> others;  // beside the list
    const char* member;               // as stored
  } cases[] = {
      {ArchiveFormat::zip, "NODELIST.Z52", {}, "nodelist.352"},
      {ArchiveFormat::zip, "NODELIST.Z52", {{"README.TXT", "Not a list.\r\n"}, {"FILE_ID.DIZ", "x"}}, "nodelist.352"},
      {ArchiveFormat::sevenzip, "nodelist.7z", {}, "nodelist.352"},
      {ArchiveFormat::targz, "nodelist.tar.gz", {{"week/", ""}}, "week/nodelist.352"},
      {ArchiveFormat::tar, "nodelist.tar", {}, "nodelist.352"},
      {ArchiveFormat::tarxz, "nodelist.txz", {}, "nodelist.352"},
      {ArchiveFormat::gz, "nodelist.352.gz", {}, "nodelist.352"},
      {ArchiveFormat::bz2, "nodelist.352.bz2", {}, "nodelist.352"},
  };
  std::string summary;
  const std::string plain = plainreport(&summary);
  ASSERT_FALSE(plain.empty());
  const std::string list = sourcefile("examples/nodelist.352");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempProgramDir dir;
    prepare(dir);
    std::vector<ArchiveFile> files = c.others;
    files.push_back({c.member, list});
    ASSERT_TRUE(writearchive(dir.path() + "lists/" + c.name, c.format, files));
    // Found by a pattern, as the week's archive beside others is.
    const RunOutput out = dir.run({"lists/*"});
    ASSERT_EQ(out.exitcode, 0) << out.console;
    const std::string shown = std::string("lists/") + c.name + " (" + c.member + ")";
    EXPECT_TRUE(contains(out.console, "\n Checking nodelist " + shown + "\n")) << out.console;
    EXPECT_TRUE(contains(dir.log(), " Checking nodelist " + shown + "\n")) << dir.log();
    // Named after the member, and the same report but the line naming it.
    EXPECT_EQ(dir.list("results"), std::vector<std::string>{"nodelist.352.0"});
    const std::string report = dir.read("results/nodelist.352.0");
    EXPECT_EQ(nodelistline(report), shown);
    EXPECT_EQ(reportbody(report), reportbody(plain));
    EXPECT_EQ(summaryline(out.console), summary);
  }
}

TEST(Archives, NewestOfArchivesAndListsWhateverThePacking) {
  struct Case {
    std::string zipped;  // NODELIST.Z99 holds it
    std::string plain;   // NODELIST.100
    const char* chosen;
  } cases[] = {
      {datedlist("Friday, April 9, 2027", 99), datedlist("Saturday, April 10, 2027", 100), "lists/NODELIST.100"},
      {datedlist("Friday, April 9, 2027", 99), datedlist("Friday, April 10, 2026", 100),
       "lists/NODELIST.Z99 (NODELIST.099)"},
  };
  for (const Case& c : cases) {
    TempProgramDir dir;
    dir.write("Zorvane.cfg", minimalconfig);
    dir.write("lists/NODELIST.100", c.plain);
    ASSERT_TRUE(writearchive(dir.path() + "lists/NODELIST.Z99", ArchiveFormat::zip, {{"NODELIST.099", c.zipped}}));
    // Damage beside them is passed over.
    dir.write("lists/NODELIST.Z98", std::string("PK\x03\x04", 4) + "cut short");
    ASSERT_TRUE(writearchive(dir.path() + "lists/NODELIST.Z97", ArchiveFormat::zip,
                             {{"NODELIST.097", datedlist("Friday, April 9, 2100", 99)}, {"NODELIST.098", "x"}}));
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"lists/NODELIST.*"},
          std::vector<std::string>{"lists/NODELIST.100", "lists/NODELIST.Z97", "lists/NODELIST.Z98",
                                   "lists/NODELIST.Z99"}}) {
      const RunOutput out = dir.run(arguments);
      SCOPED_TRACE(c.chosen + std::string(" of ") + arguments.front());
      EXPECT_EQ(out.exitcode, 0) << out.console;
      EXPECT_TRUE(contains(out.console, std::string("\n Checking nodelist ") + c.chosen + "\n")) << out.console;
    }
  }
}

TEST(Archives, ArchiveThatCannotBeCheckedIsNamedWithTheReason) {
  struct Case {
    ArchiveFormat format;
    std::vector<ArchiveFile> files;
    std::size_t keep;    // bytes kept of the archive; all with 0
    const char* reason;  // a beginning when it ends in ": "
  } cases[] = {
      {ArchiveFormat::zip,
       {{"NODELIST.099", "x\r\n"}, {"NODELIST.106", "y\r\n"}},
       0,
       "Is a zip archive that holds several nodelists: NODELIST.099, NODELIST.106."},
      {ArchiveFormat::zip,
       {{"README.TXT", "x\r\n"}, {"NODEDIFF.099", "y\r\n"}},
       0,
       "Is a zip archive without a nodelist: no file in it is named nodelist.*."},
      {ArchiveFormat::zip, {}, 0, "Is a zip archive that holds no file."},
      {ArchiveFormat::zip, {{"NODELIST.099", std::string(5000, 'x')}}, 60, "Is a zip archive that cannot be read: "},
      {ArchiveFormat::zipcrypt,
       {{"NODELIST.099", "x\r\n"}},
       0,
       "Is a zip archive whose nodelist NODELIST.099 is encrypted."},
      {ArchiveFormat::tar,
       {{"NODELIST.Z99", std::string("PK\x03\x04", 4) + std::string(100, 'x')}},
       0,
       "Is a tar archive whose nodelist NODELIST.Z99 is a zip archive, not a nodelist text."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    TempProgramDir dir;
    dir.write("Zorvane.cfg", minimalconfig);
    const std::string path = dir.path() + "lists/NODELIST.Z99";
    dir.write("lists/.keep", "");
    ASSERT_TRUE(writearchive(path, c.format, c.files));
    if (c.keep > 0) dir.write("lists/NODELIST.Z99", dir.read("lists/NODELIST.Z99").substr(0, c.keep));
    const RunOutput out = dir.run({"lists/NODELIST.Z99"}, "", Streams::apart);
    EXPECT_EQ(out.exitcode, 8);
    const std::string reason = c.reason;
    EXPECT_TRUE(out.errors.starts_with(" Could not open nodelist (lists/NODELIST.Z99)\n " + reason)) << out.errors;
    EXPECT_TRUE(contains(out.errors, ".\n\n usage:")) << out.errors;
    EXPECT_TRUE(contains(dir.log(), " Could not open nodelist lists/NODELIST.Z99: " + reason)) << dir.log();
  }
}

TEST(Archives, DamageFoundWhileReadingEndsTheRunWithoutReport) {
  TempProgramDir dir;
  dir.write("Zorvane.cfg", minimalconfig);
  dir.write("lists/.keep", "");
  std::string list = datedlist("Friday, December 18, 2026", 352);
  for (int i = 1; i < 2000; ++i) list += "," + std::to_string(i) + ",N,L,S,1-1-1,300,CM\r\n";
  const std::string path = dir.path() + "lists/NODELIST.Z52";
  // The text ends at the Ctrl-Z, long before the member does: its CRC is
  // still checked.
  ASSERT_TRUE(
      writearchive(path, ArchiveFormat::zipstored, {{"NODELIST.352", list + "\x1a" + std::string(100000, ' ')}}));
  std::string damaged = dir.read("lists/NODELIST.Z52");
  damaged[damaged.find(",1500,") + 1] = '9';
  dir.write("lists/NODELIST.Z52", damaged);
  // On one thread, and in pieces on the threads.
  for (const std::vector<std::string>& args : {std::vector<std::string>{"lists/NODELIST.Z52"},
                                               std::vector<std::string>{"--jobs", "4", "lists/NODELIST.Z52"}}) {
    const RunOutput out = dir.run(args, "", Streams::apart);
    EXPECT_EQ(out.exitcode, 8);
    EXPECT_TRUE(
        out.errors.starts_with(" Could not read nodelist (lists/NODELIST.Z52 (NODELIST.352))\n"
                               " Is a zip archive that cannot be read: ZIP bad CRC"))
        << out.errors;
    EXPECT_TRUE(contains(dir.log(), "! ")) << dir.log();
    EXPECT_TRUE(contains(dir.log(), " Could not read nodelist lists/NODELIST.Z52 (NODELIST.352): Is a zip archive"))
        << dir.log();
    EXPECT_TRUE(dir.list("results").empty());
    for (const char* name : {"Result", "Aka.tmp", "Phone.tmp", "Sysop.tmp", "HoldDown.tmp"})
      EXPECT_FALSE(dir.exists(name));
  }
}

TEST(StandardInput, ListFromAPipeGivesItsReport) {
  const std::string plain = plainreport();
  for (const char* command : {"cat lists/nodelist.352 | exec ./zorvane -", "exec ./zorvane -- - <lists/nodelist.352"}) {
    SCOPED_TRACE(command);
    TempProgramDir dir;
    prepare(dir);
    dir.write("lists/nodelist.352", sourcefile("examples/nodelist.352"));
    dir.write("-", "Not,the,list\r\n");  // a file of that name is not read
    const RunOutput out = runcommand("cd " + shellquoted(dir.path()) + " && " + command);
    ASSERT_EQ(out.exitcode, 0) << out.console;
    EXPECT_TRUE(contains(out.console, "\n Checking nodelist standard input\n")) << out.console;
    EXPECT_TRUE(contains(out.console, "\n ;A ExampleNet Nodelist for Friday, December 18, 2026")) << out.console;
    EXPECT_EQ(dir.list("results"), std::vector<std::string>{"stdin.0"});
    const std::string report = dir.read("results/stdin.0");
    EXPECT_EQ(nodelistline(report), "standard input");
    EXPECT_EQ(reportbody(report), reportbody(plain));
  }
}

// The checks of the list as a whole see a member and standard input as they
// see the file: the CRC, the line ends, the bytes after the Ctrl-Z (past
// the reader's first buffer) and the day number against the name of the
// list itself, the member's and not the archive's.
TEST(ListIntegrity, ArchivedAndPipedListsGiveThePlainListsFindings) {
  std::string list = sourcefile("examples/nodelist.352");
  ASSERT_TRUE(list.ends_with("\r\n\x1a"));
  list.replace(list.find("\r\n;S "), 2, "\n");        // line 3 ends in LF alone
  list.replace(list.find("\r\n;\r\n"), 3, "\r\n; ");  // a trailing blank on line 5, the CRC changes
  list += std::string(70000, 'x') + "\r\n";
  struct Plain {
    const char* name;
    std::string report;
    std::string summary;
  } plains[] = {{"NODELIST.351", {}, {}}, {"NODELIST.352", {}, {}}};
  for (Plain& p : plains) {
    TempProgramDir dir;
    prepare(dir);
    dir.write(std::string("lists/") + p.name, list);
    const RunOutput out = dir.run({std::string("lists/") + p.name});
    ASSERT_EQ(out.exitcode, 0) << out.console;
    p.report = dir.read(std::string("results/") + p.name + ".0");
    p.summary = summaryline(out.console);
    for (const char* finding : {"CRC mismatch: the identification line says 12079", "Not ended by CR LF: line 3.",
                                "Trailing blanks: line 5.", "Text after the Ctrl-Z: 70002 bytes."})
      EXPECT_TRUE(contains(p.report, finding)) << p.report;
  }
  const std::string mismatch = "Day number 352 does not match the file name NODELIST.351.";
  ASSERT_TRUE(contains(plains[0].report, mismatch)) << plains[0].report;
  ASSERT_FALSE(contains(plains[1].report, "does not match the file name")) << plains[1].report;

  struct Case {
    const char* command;  // run in the program directory
    const char* report;   // in results/
    const Plain& same;    // the plain run it equals
  } cases[] = {
      // The archive's own name would match the day number, the member's does not.
      {"exec ./zorvane lists/NODELIST.352", "NODELIST.351.0", plains[0]},
      {"exec ./zorvane lists/NODELIST.Z52", "NODELIST.351.0", plains[0]},
      {"exec ./zorvane lists/NODELIST.351.gz", "NODELIST.351.0", plains[0]},
      {"exec ./zorvane lists/NODELIST.Z51", "NODELIST.352.0", plains[1]},
      // Standard input has no file name to check.
      {"cat list | exec ./zorvane -", "stdin.0", plains[1]},
      {"exec ./zorvane - <list", "stdin.0", plains[1]},
  };
  // With jobs asked for, a member and standard input go to the threads in
  // pieces from their first part line on.
  for (const Case& c : cases) {
    for (const char* jobs : {"", " --jobs 4"}) {
      std::string command = c.command;
      command.insert(command.find("./zorvane") + 9, jobs);
      SCOPED_TRACE(command);
      TempProgramDir dir;
      prepare(dir);
      dir.write("list", list);
      ASSERT_TRUE(writearchive(dir.path() + "lists/NODELIST.352", ArchiveFormat::zip, {{"NODELIST.351", list}}));
      ASSERT_TRUE(writearchive(dir.path() + "lists/NODELIST.Z52", ArchiveFormat::zip, {{"NODELIST.351", list}}));
      ASSERT_TRUE(writearchive(dir.path() + "lists/NODELIST.351.gz", ArchiveFormat::gz, {{"NODELIST.351", list}}));
      ASSERT_TRUE(writearchive(dir.path() + "lists/NODELIST.Z51", ArchiveFormat::zip, {{"NODELIST.352", list}}));
      const RunOutput out = runcommand("cd " + shellquoted(dir.path()) + " && " + command);
      ASSERT_EQ(out.exitcode, 0) << out.console;
      EXPECT_EQ(dir.list("results"), std::vector<std::string>{c.report});
      EXPECT_EQ(reportbody(dir.read(std::string("results/") + c.report)), reportbody(c.same.report));
      EXPECT_EQ(summaryline(out.console), c.same.summary);
    }
  }
}

TEST(StandardInput, StandsAloneAndTakesNoArchive) {
  TempProgramDir dir;
  dir.write("Zorvane.cfg", minimalconfig);
  dir.write("list", datedlist("Friday, December 18, 2026", 352));
  ASSERT_TRUE(writearchive(dir.path() + "NODELIST.Z52", ArchiveFormat::zip, {{"NODELIST.352", "x\r\n"}}));
  RunOutput out = dir.run({"-", "list"}, "exec <list", Streams::apart);
  EXPECT_EQ(out.exitcode, 8);
  EXPECT_TRUE(
      out.errors.starts_with(" Standard input (-) is the only nodelist of its run.\n"
                             "\n usage:   zorvane [options] [--] <nodelist>...\n"))
      << out.errors;
  EXPECT_TRUE(contains(dir.log(), " Incorrect use of program. \n")) << dir.log();
  out = dir.run({"-"}, "exec <NODELIST.Z52", Streams::apart);
  EXPECT_EQ(out.exitcode, 8);
  EXPECT_TRUE(
      out.errors.starts_with(" Could not open nodelist (-)\n"
                             " Is a zip archive, not a nodelist text. Name the file instead of -.\n"))
      << out.errors;
  // Nothing at all is an empty list, as an empty file is.
  out = dir.run({"-"}, "exec </dev/null", Streams::apart);
  EXPECT_EQ(out.exitcode, 0) << out.errors;
  EXPECT_TRUE(out.console.ends_with(" Errors found: 0.\n")) << out.console;
}

TEST(StandardInput, IllegalEntryIsShownAsReadWhateverTheSource) {
  const std::string list =
      ";A Test list\r\n;S comment\r\n\r\nZone,2,Z,L,S,1-1-1,300,CM\r\nBoss,1,N,L,S,1-1-1,300,CM\r\n";
  struct Case {
    const char* shell;
    std::vector<std::string> args;
  } cases[] = {
      {"", {"list"}},
      {"exec <list", {"-"}},
      {"", {"NODELIST.Z99"}},
  };
  for (const Case& c : cases) {
    TempProgramDir dir;
    dir.write("Zorvane.cfg", minimalconfig);
    dir.write("list", list);
    ASSERT_TRUE(writearchive(dir.path() + "NODELIST.Z99", ArchiveFormat::zip, {{"NODELIST.099", list}}));
    const RunOutput out = dir.run(c.args, c.shell, Streams::apart);
    SCOPED_TRACE(c.args.front());
    EXPECT_EQ(out.exitcode, 8);
    EXPECT_EQ(out.errors, " Entry has illegal keyword (boss)\n Nodelist line 5: Boss,1,N,L,S,1-1-1,300,CM\n");
  }
}

// libarchive leaves a gzip member's trailer unchecked: a flipped byte in
// any part of a member, of the first or a later one, and in a .tar.gz,
// ends the run before anything is written, and the history stays.
TEST(Archives, DamagedGzipEndsTheRunAndLeavesTheHistory) {
  const std::string list = sourcefile("examples/nodelist.352");
  TempProgramDir dir;
  prepare(dir);
  const std::string gz = dir.path() + "lists/nodelist.352.gz";
  auto gzipped = [&](const std::string& content) {
    EXPECT_TRUE(writearchive(gz, ArchiveFormat::gz, {{"nodelist.352", content}}));
    return dir.read("lists/nodelist.352.gz");
  };
  const std::string whole = gzipped(list);
  const std::size_t half = list.find('\n', list.size() / 2) + 1;
  const std::string first = gzipped(list.substr(0, half));
  const std::string two = first + gzipped(list.substr(half));
  EXPECT_TRUE(writearchive(dir.path() + "lists/nodelist.tgz", ArchiveFormat::targz, {{"nodelist.352", list}}));
  const std::string tgz = dir.read("lists/nodelist.tgz");
  dir.write("lists/nodelist.tgz", "");

  // Sound: concatenated members are one list, the report of the plain list.
  std::string summary;
  const std::string plain = plainreport(&summary);
  dir.write("lists/nodelist.352.gz", two);
  RunOutput out = dir.run({"lists/nodelist.352.gz"});
  ASSERT_EQ(out.exitcode, 0) << out.console;
  EXPECT_EQ(reportbody(dir.read("results/nodelist.352.0")), reportbody(plain));
  EXPECT_EQ(summaryline(out.console), summary);
  const std::vector<std::string> results = dir.list("results");
  const std::string holddown = dir.read("HoldDown.dat");
  const std::string lastrun = dir.read("LastRun.dat");
  ASSERT_FALSE(lastrun.empty());

  auto flipped = [](std::string bytes, std::size_t at) {
    bytes[at] = static_cast<char>(bytes[at] ^ 0x01);
    return bytes;
  };
  struct Case {
    const char* what;
    std::string bytes;
    const char* name;    // the file's name in lists/
    const char* reason;  // the reason's end, when it is known
  } cases[] = {
      {"header (method)", flipped(whole, 2), "nodelist.352.gz", "unknown compression method."},
      {"deflated data", flipped(whole, whole.size() / 2), "nodelist.352.gz", ""},
      {"CRC-32", flipped(whole, whole.size() - 8), "nodelist.352.gz",
       "the CRC-32 of a member does not match its data."},
      {"length", flipped(whole, whole.size() - 3), "nodelist.352.gz",
       "the length of a member does not match its data."},
      {"second member's data", flipped(two, first.size() + (two.size() - first.size()) / 2), "nodelist.352.gz", ""},
      {"second member's CRC-32", flipped(two, two.size() - 8), "nodelist.352.gz",
       "the CRC-32 of a member does not match its data."},
      {"bytes after the last member", whole + "garbage", "nodelist.352.gz", "what follows a member is no gzip member."},
      {"cut short", whole.substr(0, whole.size() - 4), "nodelist.352.gz", "it is cut short."},
      {".tar.gz CRC-32", flipped(tgz, tgz.size() - 8), "nodelist.tgz",
       "the CRC-32 of a member does not match its data."},
      // libarchive stops at the tar's end: the member after it is read all the same.
      {"member after the tar", flipped(tgz + first, tgz.size() + first.size() - 8), "nodelist.tgz",
       "the CRC-32 of a member does not match its data."},
      {"gzip of a gzip", gzipped(whole), "nodelist.352.gz",
       "Is a gzip archive whose nodelist nodelist.352 is a gzip archive, not a nodelist text."},
  };
  // On one thread, and in pieces on the threads.
  for (const Case& c : cases) {
    for (const bool jobs : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (jobs ? ", --jobs 4" : ""));
      dir.write("lists/nodelist.352.gz", "");
      dir.write(std::string("lists/") + c.name, c.bytes);
      std::vector<std::string> args{std::string("lists/") + c.name};
      if (jobs) args.insert(args.begin(), {"--jobs", "4"});
      out = dir.run(args, "", Streams::apart);
      EXPECT_EQ(out.exitcode, 8) << out.console;
      // Damage seen while choosing the member refuses the file; seen while
      // reading it, it ends the run.
      const std::string named = std::string("nodelist (lists/") + c.name;
      EXPECT_TRUE(out.errors.starts_with(" Could not open " + named) ||
                  out.errors.starts_with(" Could not read " + named))
          << out.errors;
      EXPECT_TRUE(contains(out.errors, c.reason)) << out.errors;
      EXPECT_TRUE(out.console.find("Errors found") == std::string::npos) << out.console;
      EXPECT_EQ(dir.list("results"), results);
      EXPECT_EQ(dir.read("HoldDown.dat"), holddown);
      EXPECT_EQ(dir.read("LastRun.dat"), lastrun);
    }
  }
}
