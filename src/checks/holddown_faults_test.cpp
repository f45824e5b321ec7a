// The hold/down history under faults, end to end: a write limit reached
// while the new history is written, and the program killed at many points
// of a run that rewrites a large history. HoldDown.dat must always be the
// old or the new history, whole.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "checks/holddown.h"
#include "testsupport/programdir.h"

namespace {

using Clock = std::chrono::steady_clock;

const std::string week1 = ";A KillNet Nodelist for Friday, January 6, 2023 -- Day number 6 : 12345";
const std::string week2 = ";A KillNet Nodelist for Friday, January 13, 2023 -- Day number 13 : 12345";

// A list of `holds` Hold and `downs` Down entries, a thousand to a net.
std::string holddownlist(const std::string& idline, int holds, int downs) {
  std::string list = idline +
                     "\r\nZone,2,Zone_2,Europe,Sysop,-Unpublished-,300,CM\r\n"
                     "Region,24,Region_24,Germany,Sysop,-Unpublished-,300,CM\r\n";
  for (int i = 0; i < holds + downs; ++i) {
    if (i % 1000 == 0) list += "Host," + std::to_string(1000 + i / 1000) + ",Net,Town,Sysop,49-1-1,300,CM\r\n";
    list += std::string(i < holds ? "Hold," : "Down,") + std::to_string(i % 1000 + 1) +
            ",Node,Town,Sysop,49-1-1,300,CM\r\n";
  }
  return list;
}

const std::string config = "[general]\nmaxweekhold 5\nmaxweekdown 1\nkeepresult\n[checks]\ncheckholddown\n";

void setup(const TempProgramDir& dir, int holds, int downs) {
  dir.write("Zorvane.cfg", config);
  dir.write("week1", holddownlist(week1, holds, downs));
  dir.write("week2", holddownlist(week2, holds, downs));
}

const char* const newhistoryname = "HoldDown.dat.new";

bool workfilesgone(const TempProgramDir& dir) {
  for (const char* name : {"Result", "Aka.tmp", "Phone.tmp", "Sysop.tmp", "HoldDown.tmp", newhistoryname})
    if (dir.exists(name)) return false;
  return true;
}

std::size_t largestreport(const TempProgramDir& dir) {
  std::size_t largest = 0;
  for (const auto& name : dir.list("results")) largest = std::max(largest, dir.read("results/" + name).size());
  return largest;
}

// The program on one list, its output thrown away.
pid_t start(const TempProgramDir& dir, const std::string& list) {
  const std::string program = dir.path() + "zorvane";
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int null = ::open("/dev/null", O_WRONLY);
    if (::chdir(dir.path().c_str()) != 0 || null < 0) ::_exit(127);
    ::dup2(null, 1);
    ::dup2(null, 2);
    ::execl(program.c_str(), program.c_str(), list.c_str(), static_cast<char*>(nullptr));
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

}  // namespace

TEST(HoldDownFaults, WriteLimitReachedByTheNewHistory) {
  // A limit in bytes (prlimit, not the shell's ulimit, whose block size
  // differs between shells). This run's HoldDown.tmp fits under it, the
  // history (280 bytes more) does not.
  constexpr std::size_t limit = 100 * 512;
  constexpr int holds = 1412, downs = 10;
  constexpr std::size_t entries = holds + downs;
  static_assert(entries * holddownrecordsize <= limit);
  static_assert(holddownheadersize + entries * holddownrecordsize > limit);

  // Without the limit: the second list moves the weeks on and reports
  // the Down entries; every other file stays under the limit.
  TempProgramDir free;
  setup(free, holds, downs);
  ASSERT_EQ(free.run({"week1"}).exitcode, 0);
  RunOutput out = free.run({"week2"});
  ASSERT_EQ(out.exitcode, 0) << out.console;
  ASSERT_EQ(free.read("HoldDown.dat").size(), holddownheadersize + entries * holddownrecordsize);
  ASSERT_NE(free.read("results/week2.0").find("   10 errors."), std::string::npos);
  // Result holds the ten findings, each well under 100 bytes.
  static_assert(std::size_t{10} * 100 < limit);
  ASSERT_LT(largestreport(free), limit);
  ASSERT_LT(free.log().size(), limit);

  TempProgramDir dir;
  setup(dir, holds, downs);
  ASSERT_EQ(dir.run({"week1"}).exitcode, 0);
  const std::string old = dir.read("HoldDown.dat");
  ASSERT_NE(old, free.read("HoldDown.dat"));

  out = dir.run({"week2"},
                "trap '' XFSZ; prlimit --pid $$ --fsize=" + std::to_string(limit) + ":" + std::to_string(limit));
  EXPECT_EQ(out.exitcode, 8) << out.console;
  EXPECT_NE(out.console.find("\n Could not write hold/down data.\n"), std::string::npos) << out.console;
  // The findings are still reported before the run ends.
  EXPECT_NE(out.console.find("Report written to"), std::string::npos) << out.console;
  EXPECT_NE(dir.read("results/week2.0").find("   10 errors."), std::string::npos);
  EXPECT_EQ(out.console.find("Thanks for using"), std::string::npos);
  const std::string log = maskstamps(dir.log());
  EXPECT_NE(log.find("\n!  DD.MM.YYYY HH:MM:SS Could not write hold/down data. \n"), std::string::npos) << log;
  EXPECT_TRUE(dir.read("HoldDown.dat") == old) << "HoldDown.dat changed";
  EXPECT_TRUE(workfilesgone(dir)) << testing::PrintToString(dir.list());

  // Without the limit the same list then moves the weeks on as usual.
  EXPECT_EQ(dir.run({"week2"}).exitcode, 0);
  EXPECT_TRUE(dir.read("HoldDown.dat") == free.read("HoldDown.dat"));
}

TEST(HoldDownFaults, KilledAnywhereTheHistoryIsOldOrNew) {
  constexpr int holds = 18000, downs = 2000;
  TempProgramDir reference;
  setup(reference, holds, downs);
  ASSERT_EQ(reference.run({"week1"}).exitcode, 0);
  const std::string old = reference.read("HoldDown.dat");
  ASSERT_EQ(old.size(), holddownheadersize + (holds + downs) * holddownrecordsize);

  // The run to interrupt, timed uninterrupted; the shorter of two.
  auto elapsed = Clock::duration::max();
  std::string fresh;
  for (int i = 0; i < 2; ++i) {
    reference.write("HoldDown.dat", old);
    const auto begin = Clock::now();
    const int status = waitfor(start(reference, "week2"));
    elapsed = std::min(elapsed, Clock::now() - begin);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    fresh = reference.read("HoldDown.dat");
  }
  ASSERT_EQ(fresh.size(), old.size());
  ASSERT_NE(fresh, old);

  TempProgramDir dir;
  setup(dir, holds, downs);
  constexpr int points = 30;
  int killed = 0, keptold = 0, gotnew = 0, midwrite = 0;
  for (int point = 0; point < points; ++point) {
    dir.write("HoldDown.dat", old);
    const auto delay = elapsed * (point + 0.5) / points;
    const pid_t pid = start(dir, "week2");
    std::this_thread::sleep_for(delay);
    ::kill(pid, SIGKILL);
    const int status = waitfor(pid);
    if (WIFSIGNALED(status))
      ++killed;
    else
      ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

    const std::string history = dir.read("HoldDown.dat");
    const bool isold = history == old, isnew = history == fresh;
    ASSERT_TRUE(isold || isnew) << "after " << std::chrono::duration<double>(delay).count() << " s: HoldDown.dat of "
                                << history.size() << " bytes is neither history";
    midwrite += dir.exists(newhistoryname);
    keptold += isold;
    gotnew += isnew;

    // The next run finds what the killed one left and ends with the new
    // history, written by it or already there.
    const RunOutput next = dir.run({"week2"});
    ASSERT_EQ(next.exitcode, 0) << next.console;
    ASSERT_TRUE(dir.read("HoldDown.dat") == fresh);
    ASSERT_TRUE(workfilesgone(dir));
  }
  // Most kills must land inside the run, or the test proves nothing.
  EXPECT_GE(killed, points / 2) << keptold << " old, " << gotnew << " new, " << midwrite
                                << " while the new history was written";
}
