// The run stopped by a signal: SIGTERM, SIGINT and SIGHUP while the
// nodelist is read and while the report is written end the run through
// the fatal path, leaving no work file and no report, whole or cut, and
// every lasting file as it was (none replaced without its report); a
// signal that was ignored when the run started stays ignored.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

#include "testsupport/programdir.h"

namespace {

using Clock = std::chrono::steady_clock;

// Every line "Too less fields": the list is long enough to be read for a
// while and gives a report that takes a while to write.
std::string longlist() {
  std::string list;
  for (int i = 0; i < 300000; ++i) list += "," + std::to_string(i % 30000 + 1) + ",Short_Entry\r\n";
  return list;
}

bool workfilesgone(const TempProgramDir& dir) {
  for (const char* name : {"Result", "Aka.tmp", "Phone.tmp", "Sysop.tmp", "HoldDown.tmp"})
    if (dir.exists(name)) return false;
  return true;
}

// The program on "list" in dir, its console written to console.txt; the
// signals in ignored are ignored when it starts.
pid_t start(const TempProgramDir& dir, std::initializer_list<int> ignored = {}) {
  const std::string program = dir.path() + "zorvane";
  const std::string console = dir.path() + "console.txt";
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int out = ::open(console.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (::chdir(dir.path().c_str()) != 0 || out < 0) ::_exit(127);
    ::dup2(out, 1);
    ::dup2(out, 2);
    for (const int s : ignored) ::signal(s, SIG_IGN);
    ::execl(program.c_str(), program.c_str(), "list", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  return pid;
}

int waitfor(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

// Polls until ready() holds while the program still runs; false when it
// ended first (or after a minute).
bool whilerunning(pid_t pid, const std::function<bool()>& ready) {
  const auto deadline = Clock::now() + std::chrono::minutes(1);
  while (Clock::now() < deadline) {
    if (ready()) return true;
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) != 0) return false;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return false;
}

struct Moment {
  const char* name;
  std::function<bool(const TempProgramDir&)> reached;
};

const Moment readingthelist{"while the list is read", [](const TempProgramDir& dir) {
                              return dir.log().find("Checking nodelist") != std::string::npos;
                            }};
const Moment writingthereport{"while the report is written",
                              [](const TempProgramDir& dir) { return dir.exists("results/.list.0.tmp"); }};

}  // namespace

TEST(Interrupts, SignalEndsTheRunThroughTheFatalPath) {
  struct Case {
    int signal;
    const Moment& moment;
  } cases[] = {
      {SIGTERM, readingthelist},
      {SIGINT, readingthelist},
      {SIGHUP, readingthelist},
      {SIGTERM, writingthereport},
  };
  const std::string list = longlist();
  for (const Case& c : cases) {
    const std::string what = std::string(strsignal(c.signal)) + " " + c.moment.name;
    TempProgramDir dir;
    dir.write("Zorvane.cfg", "[general]\nkeepresult\n[checks]\n");
    dir.write("list", list);
    const pid_t pid = start(dir);
    const bool reached = whilerunning(pid, [&] { return c.moment.reached(dir); });
    ::kill(pid, c.signal);
    const int status = waitfor(pid);
    ASSERT_TRUE(reached) << what << ": the run ended first";

    ASSERT_TRUE(WIFEXITED(status)) << what << ": " << status;
    EXPECT_EQ(WEXITSTATUS(status), 8) << what;
    const std::string console = dir.read("console.txt");
    EXPECT_NE(console.find("\n Run interrupted.\n"), std::string::npos) << what << ": " << console;
    EXPECT_EQ(console.find("Report written"), std::string::npos) << what;
    EXPECT_EQ(console.find("Thanks for using"), std::string::npos) << what;
    const std::string log = maskstamps(dir.log());
    EXPECT_NE(log.find("\n!  DD.MM.YYYY HH:MM:SS Run interrupted. \n"
                       "*  DD.MM.YYYY HH:MM:SS Zorvane ended.\n"),
              std::string::npos)
        << what << ": " << log;
    EXPECT_TRUE(workfilesgone(dir)) << what << ": " << testing::PrintToString(dir.list());
    // Neither a report under its name nor the temporary one.
    EXPECT_TRUE(dir.list("results").empty()) << what << ": " << testing::PrintToString(dir.list("results"));
  }
}

TEST(Interrupts, SignalIgnoredAtTheStartStaysIgnored) {
  // As under nohup: the hangup does not end the run.
  TempProgramDir dir;
  dir.write("Zorvane.cfg", "[general]\n[checks]\n");
  dir.write("list", longlist());
  const pid_t pid = start(dir, {SIGHUP});
  const bool reached = whilerunning(pid, [&] { return readingthelist.reached(dir); });
  ::kill(pid, SIGHUP);
  const int status = waitfor(pid);
  ASSERT_TRUE(reached) << "the run ended first";
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_NE(dir.read("console.txt").find("Thanks for using"), std::string::npos);
  EXPECT_EQ(dir.log().find("Run interrupted."), std::string::npos);
}

TEST(Interrupts, SignalEndsTheWaitForStandardInput) {
  // Before the first bytes have come, and in the middle of the list.
  for (const bool begun : {false, true}) {
    SCOPED_TRACE(begun ? "in the middle of the list" : "before the list");
    TempProgramDir dir;
    dir.write("Zorvane.cfg", "[general]\nkeepresult\n[checks]\n");
    int input[2];
    ASSERT_EQ(::pipe(input), 0);
    const std::string program = dir.path() + "zorvane";
    const std::string console = dir.path() + "console.txt";
    const pid_t pid = ::fork();
    if (pid == 0) {
      const int out = ::open(console.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (::chdir(dir.path().c_str()) != 0 || out < 0) ::_exit(127);
      ::dup2(input[0], 0);
      ::close(input[0]);
      ::close(input[1]);
      ::dup2(out, 1);
      ::dup2(out, 2);
      ::execl(program.c_str(), program.c_str(), "-", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(input[0]);
    if (begun) {
      std::string part;
      for (int i = 1; i <= 1000; ++i) part += "," + std::to_string(i) + ",Short_Entry\r\n";
      ASSERT_EQ(::write(input[1], part.data(), part.size()), static_cast<ssize_t>(part.size()));
    }
    const char* mark = begun ? "Checking nodelist" : "Zorvane started.";
    const bool reached = whilerunning(pid, [&] { return dir.log().find(mark) != std::string::npos; });
    // Long enough for it to be waiting.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ::kill(pid, SIGTERM);
    // The list never ends: a run that waited on would be ended by closing it.
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0 && Clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const bool ended = Clock::now() < deadline;
    ::close(input[1]);
    if (!ended) status = waitfor(pid);
    ASSERT_TRUE(reached) << "the run ended first";
    EXPECT_TRUE(ended) << "the run waited on for standard input";
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 8);
    EXPECT_NE(dir.read("console.txt").find("\n Run interrupted.\n"), std::string::npos) << dir.read("console.txt");
    EXPECT_TRUE(workfilesgone(dir));
    EXPECT_TRUE(dir.list("results").empty());
  }
}

namespace {

// A dated list of net 240: every 50th node held, every 70th without a
// phone, long enough to be stopped at any point of its run.
std::string datedlist(int day) {
  std::string list = ";A StopNet Nodelist for Friday, January " + std::to_string(day) + ", 2023 -- Day number " +
                     std::to_string(day) + " : 1\r\nZone,2,Z,L,S,1-1-1,300,CM\r\nHost,240,H,L,S,1-1-1,300,CM\r\n";
  for (int n = 1; n <= 150000; ++n)
    list += std::string(n % 50 == 0 ? "Hold," : ",") + std::to_string(n) + ",N,L,S," +
            (n % 70 == day % 70 ? "" : "1-1-1") + ",300,CM\r\n";
  return list;
}

const char* const lastingfiles[] = {"HoldDown.dat", "HoldDown.bak", "LastRun.dat"};

std::vector<std::string> lastingbytes(const TempProgramDir& dir) {
  std::vector<std::string> bytes;
  for (const char* name : lastingfiles) bytes.push_back(dir.exists(name) ? dir.read(name) : "(none)");
  return bytes;
}

}  // namespace

TEST(Interrupts, NoNewLastingFileWithoutItsReport) {
  TempProgramDir dir;
  dir.write("Zorvane.cfg",
            "[general]\nkeepresult\nkeepholddownbackup\n[checks]\ncheckchanges\ncheckholddown\ncheckphonefieldempty\n");
  for (const int day : {6, 13}) {
    dir.write("list", datedlist(day));
    ASSERT_EQ(dir.run({"list"}).exitcode, 0);
  }
  const std::vector<std::string> old = lastingbytes(dir);
  const std::vector<std::string> reports = dir.list("results");
  dir.write("list", datedlist(20));
  // How long a whole run takes, and what it leaves.
  const auto began = Clock::now();
  ASSERT_EQ(dir.run({"list"}).exitcode, 0);
  const auto whole = Clock::now() - began;
  const std::vector<std::string> renewed = lastingbytes(dir);
  ASSERT_NE(renewed, old);
  const auto restore = [&] {
    for (std::size_t i = 0; i < std::size(lastingfiles); ++i) dir.write(lastingfiles[i], old[i]);
    for (const std::string& name : dir.list("results"))
      if (std::find(reports.begin(), reports.end(), name) == reports.end())
        std::filesystem::remove(dir.path() + "results/" + name);
  };
  restore();

  int stopped = 0, finished = 0;
  for (int step = 0; step <= 40; ++step) {
    const pid_t pid = start(dir);
    // Finely spread over the run, then past its end.
    std::this_thread::sleep_for(whole * step * step / 400);
    ::kill(pid, SIGTERM);
    const int status = waitfor(pid);
    const std::string what = "stopped at " + std::to_string(step * step) + "/400 of a run";
    // Before its handlers are set the signal ends the program at once.
    const bool killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM;
    ASSERT_TRUE(WIFEXITED(status) || killed) << what;
    const std::vector<std::string> now = lastingbytes(dir);
    const std::vector<std::string> made = dir.list("results");
    bool leftover = false;
    for (const std::string& name : dir.list()) leftover = leftover || name.ends_with(".new");
    EXPECT_FALSE(leftover) << what << ": " << testing::PrintToString(dir.list());
    if (killed || WEXITSTATUS(status) == 8) {
      ++stopped;
      // A report may be whole by then; the history never goes before it.
      EXPECT_EQ(now, old) << what;
    } else {
      ++finished;
      EXPECT_EQ(WEXITSTATUS(status), 0) << what;
      EXPECT_EQ(now, renewed) << what;
      EXPECT_EQ(made.size(), reports.size() + 1) << what;
    }
    restore();
  }
  // Both ends were reached.
  EXPECT_GT(stopped, 0);
  EXPECT_GT(finished, 0);
}
