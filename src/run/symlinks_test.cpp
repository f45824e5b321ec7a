// The program directory shared with others: a symbolic link planted at the
// name of any file a run creates is never written through, the lock on the
// directory outlives a rotated log, and a control character in a path
// cannot forge a log line.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "testsupport/programdir.h"

namespace fs = std::filesystem;

namespace {

// Every cross-entry check on, so that each work file gets records: a
// shared sysop and phone across two nets, a duplicate node, a Hold entry.
const char* const config =
    "[general]\nkeepresult\n[checks]\nchecksysopversusnet\ncheckphoneversusnet\ncheckduplicateaka\n"
    "checkholddown\n";
const char* const nodelist =
    ";A Test Nodelist for Friday, December 18, 2026 -- Day number 352 : 1\r\n"
    "Zone,1,Z,L,Zone_Sysop,1-1-1,300,CM\r\n"
    "Host,2,H,L,Host_Two,1-2-1,300,CM\r\n"
    ",1,N,L,Shared_Sysop,1-555-1234,300,CM\r\n"
    ",1,N,L,Other_Sysop,1-2-3,300,CM\r\n"
    "Hold,2,N,L,Held,1-2-4,300,CM\r\n"
    "Host,3,H,L,Host_Three,1-3-1,300,CM\r\n"
    ",1,N,L,Shared_Sysop,1-555-1234,300,CM\r\n";

const char* const victimtext = "The victim's own text, which no run may touch.\n";
const char* const workfiles[] = {"Result", "Aka.tmp", "Phone.tmp", "Sysop.tmp", "HoldDown.tmp"};

bool workfilesgone(const TempProgramDir& dir) {
  for (const char* name : workfiles)
    if (fs::exists(fs::symlink_status(dir.path() + name))) return false;
  return true;
}

// Each log line is empty (a run's start) or "M  DD.MM.YYYY HH:MM:SS ...".
bool everylogline(const std::string& log) {
  for (const std::string& line : splitlines(maskstamps(log)))
    if (!line.empty() && line.rfind("*  DD.MM.YYYY HH:MM:SS ", 0) != 0 && line.rfind("!  DD.MM.YYYY HH:MM:SS ", 0) != 0)
      return false;
  return true;
}

// Waits (up to half a minute) until a process holds the lock on the
// directory at path, as /proc/locks shows, without ever taking it.
bool waitforlock(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;
  const std::string inode = ":" + std::to_string(st.st_ino) + " ";
  for (int i = 0; i < 3000; ++i) {
    std::ifstream locks("/proc/locks");
    for (std::string line; std::getline(locks, line);)
      if (line.find("FLOCK") != std::string::npos && line.find(inode) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// The report of the same run in a directory without links.
std::string cleanreport() {
  TempProgramDir dir;
  dir.write("Zorvane.cfg", config);
  dir.write("nodelist.352", nodelist);
  if (dir.run({"nodelist.352"}).exitcode != 0) return "the clean run failed";
  return maskstamps(dir.read("results/nodelist.352.0"));
}

}  // namespace

TEST(PlantedLinks, AreNeverWrittenThrough) {
  enum class Target { file, nothing, directory };
  const struct Case {
    const char* name;
    Target target;
    int exitcode;
    const char* console;  // a line the console must show
    const char* logline;  // the "!" line's text after the masked stamp, "" for none
  } cases[] = {
      {"Result", Target::file, 0, " Thanks for using", ""},
      {"Result", Target::nothing, 0, " Thanks for using", ""},
      {"Aka.tmp", Target::file, 0, " Thanks for using", ""},
      {"Aka.tmp", Target::nothing, 0, " Thanks for using", ""},
      {"Phone.tmp", Target::file, 0, " Thanks for using", ""},
      {"Sysop.tmp", Target::file, 0, " Thanks for using", ""},
      {"HoldDown.tmp", Target::file, 0, " Thanks for using", ""},
      {"HoldDown.tmp", Target::nothing, 0, " Thanks for using", ""},
      {"ZORVN.log", Target::file, 8, "\nCould not open log file.\n", ""},
      {"ZORVN.log", Target::nothing, 8, "\nCould not open log file.\n", ""},
      {"results", Target::directory, 8, " Results directory is a symbolic link.\n",
       "Results directory is a symbolic link. "},
      {"results", Target::nothing, 8, " Results directory is a symbolic link.\n",
       "Results directory is a symbolic link. "},
  };
  const std::string expectedreport = cleanreport();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.target == Target::nothing ? " (dangling link)" : ""));
    TempProgramDir dir;
    dir.write("Zorvane.cfg", config);
    dir.write("nodelist.352", nodelist);
    // The victim lies outside the names the program uses.
    const std::string victim = dir.path() + "victim";
    if (c.target == Target::file) dir.write("victim", victimtext);
    if (c.target == Target::directory) dir.write("victim/kept", victimtext);
    fs::create_symlink(victim, dir.path() + c.name);

    const RunOutput out = dir.run({"nodelist.352"});
    EXPECT_EQ(out.exitcode, c.exitcode) << out.console;
    EXPECT_NE(out.console.find(c.console), std::string::npos) << out.console;
    switch (c.target) {
      case Target::file: EXPECT_EQ(dir.read("victim"), victimtext); break;
      case Target::nothing: EXPECT_FALSE(fs::exists(fs::symlink_status(victim))); break;
      case Target::directory:
        EXPECT_EQ(dir.list("victim"), std::vector<std::string>{"kept"});
        EXPECT_EQ(dir.read("victim/kept"), victimtext);
        break;
    }
    if (c.exitcode == 0) {
      // Names of work files of earlier versions: the run keeps its records
      // in memory, leaves the link alone and goes on as in a clean
      // directory.
      EXPECT_TRUE(fs::is_symlink(dir.path() + c.name));
      EXPECT_EQ(maskstamps(dir.read("results/nodelist.352.0")), expectedreport);
    } else if (*c.logline != '\0') {
      EXPECT_NE(
          maskstamps(dir.log()).find("!  DD.MM.YYYY HH:MM:SS " + std::string(c.logline) + dir.path() + c.name + "\n"),
          std::string::npos)
          << dir.log();
      EXPECT_TRUE(fs::is_symlink(dir.path() + c.name));
    } else {
      EXPECT_FALSE(fs::exists(dir.path() + "results"));
    }
  }
  // The report shows the findings of the cross-entry records (the
  // hold/down records give findings only weeks later).
  for (const char* finding : {"Sysop also listed", "Phone also listed", "Duplicate AKA"})
    EXPECT_NE(expectedreport.find(finding), std::string::npos) << finding << "\n" << expectedreport;
}

// Directories at the names of work files of earlier versions are left as
// they are: nothing is written there any more.
TEST(PlantedLinks, DirectoriesAtFormerWorkFileNamesStay) {
  for (const char* name : workfiles) {
    SCOPED_TRACE(name);
    TempProgramDir dir;
    dir.write("Zorvane.cfg", config);
    dir.write("nodelist.352", nodelist);
    fs::create_directory(dir.path() + name);
    const RunOutput out = dir.run({"nodelist.352"});
    EXPECT_EQ(out.exitcode, 0) << out.console;
    EXPECT_TRUE(fs::is_directory(dir.path() + name));
    EXPECT_TRUE(fs::is_empty(dir.path() + name));
  }
}

// The first run is real and kept waiting for its nodelist on standard
// input, a FIFO, after it has taken the lock and opened its files;
// meanwhile its log is rotated away and a second run is started.
TEST(DirectoryLock, HeldAcrossALogRotation) {
  TempProgramDir dir;
  TempProgramDir outside;
  dir.write("Zorvane.cfg", config);
  const std::string fifo = outside.path() + "list.fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  RunOutput first;
  std::thread firstrun(
      [&] { first = runcommand("cd " + shellquoted(dir.path()) + " && exec ./zorvane - <" + shellquoted(fifo)); });
  // Opens once the shell has opened it to read.
  const int writer = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
  EXPECT_GE(writer, 0);
  EXPECT_TRUE(waitforlock(dir.path())) << "the first run never took the lock";

  // A second run, were it let in, would find a configuration of its own
  // and go on.
  dir.write("nodelist.352", nodelist);
  fs::rename(dir.path() + "ZORVN.log", dir.path() + "ZORVN.log.1");
  const std::vector<std::string> before = dir.list();
  const RunOutput second = dir.run({"nodelist.352"});
  EXPECT_EQ(second.exitcode, 8);
  EXPECT_NE(second.console.find(" Another run is using this program directory.\n"), std::string::npos);
  // The second run touched nothing: its own new log is all it left.
  std::vector<std::string> after = dir.list();
  std::erase(after, "ZORVN.log");
  EXPECT_EQ(after, before);
  EXPECT_EQ(splitlines(maskstamps(dir.log())),
            (std::vector<std::string>{
                "",
                "*  DD.MM.YYYY HH:MM:SS Zorvane started.",
                "!  DD.MM.YYYY HH:MM:SS Another run is using this program directory. ",
                "*  DD.MM.YYYY HH:MM:SS Zorvane ended.",
            }));

  // The first run, given its nodelist, ends as usual in the log it opened.
  if (writer >= 0) {
    const std::string text = nodelist;
    EXPECT_EQ(::write(writer, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    ::close(writer);
  }
  firstrun.join();
  EXPECT_EQ(first.exitcode, 0) << first.console;
  const std::string rotated = dir.read("ZORVN.log.1");
  EXPECT_NE(rotated.find("Checking nodelist standard input"), std::string::npos) << rotated;
  EXPECT_NE(rotated.find("Zorvane ended."), std::string::npos) << rotated;
  EXPECT_TRUE(dir.exists("results/stdin.0"));
  EXPECT_TRUE(workfilesgone(dir));
}

TEST(LogLines, ControlCharactersInTextsAreEscaped) {
  const struct Case {
    std::string file;                 // the nodelist written
    std::string argument;             // the path given
    std::string firstline;            // the nodelist's first line
    std::vector<std::string> logged;  // the log lines after "started."
  } cases[] = {
      {"list\nforged",
       "list\nforged",
       ",1,N,L,S,1-1-1,300,CM",
       {"*  DD.MM.YYYY HH:MM:SS Checking nodelist list\\nforged", "*  DD.MM.YYYY HH:MM:SS Zorvane ended."}},
      // The program's own pattern search finds the name (its forged stamp
      // is masked like the real ones).
      {"list\n!  01.01.2030 00:00:00 Zorvane ended.\r",
       "list*",
       ",1,N,L,S,1-1-1,300,CM",
       {"*  DD.MM.YYYY HH:MM:SS Checking nodelist list\\n!  DD.MM.YYYY HH:MM:SS Zorvane ended.\\r",
        "*  DD.MM.YYYY HH:MM:SS Zorvane ended."}},
      {"tab\tand\x1b[2Kescape",
       "tab\tand\x1b[2Kescape",
       ";A Test Nodelist\rforged\x7f, Friday",
       {"*  DD.MM.YYYY HH:MM:SS Checking nodelist tab\\tand\\x1B[2Kescape",
        "*  DD.MM.YYYY HH:MM:SS ;A Test Nodelist\\rforged\\x7F, Friday ", "*  DD.MM.YYYY HH:MM:SS Zorvane ended."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argument);
    TempProgramDir dir;
    dir.write("Zorvane.cfg", "[general]\n[checks]\n");
    dir.write(c.file, c.firstline + "\r\n");
    dir.run({c.argument});
    std::vector<std::string> logged = splitlines(maskstamps(dir.log()));
    ASSERT_GE(logged.size(), 2u);
    EXPECT_EQ(logged[1], "*  DD.MM.YYYY HH:MM:SS Zorvane started.");
    logged.erase(logged.begin(), logged.begin() + 2);
    // Sections missing from the configuration are noted: not the point.
    std::erase_if(logged, [](const std::string& line) { return line.find("configured") != std::string::npos; });
    EXPECT_EQ(logged, c.logged);
    EXPECT_TRUE(everylogline(dir.log())) << dir.log();
  }
}
