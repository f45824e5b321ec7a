// The hold/down history under faults, end to end: a write limit reached
// while the new history is written, a history that cannot be read, and the
// program killed at many points of a run that rewrites a large history
// (and, with the comparison on, a large LastRun.dat). HoldDown.dat and
// LastRun.dat must always be the old or the new file, whole.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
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

// Kill points spread over a run's length as uninterrupted runs measure it.
// On a shared machine a run can get much faster once the load drops: every
// uninterrupted run shortens the measure, and a point the run outlived is
// tried once more, so that most kills still land inside a run.
class KillPoints {
 public:
  KillPoints(int points, Clock::duration elapsed) : points_(points), elapsed_(elapsed) {}
  bool more() const { return point_ < points_ && attempts_ < 3 * points_; }
  std::chrono::duration<double, Clock::period> delay() const { return elapsed_ * (point_ + 0.5) / points_; }
  // After each attempt: whether the run was killed, and how long the
  // uninterrupted run after it took.
  void attempted(bool killed, Clock::duration uninterrupted) {
    ++attempts_;
    elapsed_ = std::min(elapsed_, uninterrupted);
    if (killed) ++killed_;
    if (killed || ++misses_ == 2) {
      ++point_;
      misses_ = 0;
    }
  }
  int killed() const { return killed_; }

 private:
  int points_, point_ = 0, attempts_ = 0, misses_ = 0, killed_ = 0;
  Clock::duration elapsed_;
};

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

// The exit code of a child that could not prepare the run.
constexpr int unprepared = 77;

// The program on one list, its output written to console (thrown away by
// default); prepare runs in the child first.
pid_t start(const TempProgramDir& dir, const std::string& list, const std::string& console = "/dev/null",
            bool (*prepare)(const TempProgramDir&) = nullptr) {
  const std::string program = dir.path() + "zorvane";
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int out = ::open(console.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (::chdir(dir.path().c_str()) != 0 || out < 0) ::_exit(127);
    if (prepare != nullptr && !prepare(dir)) ::_exit(unprepared);
    ::dup2(out, 1);
    ::dup2(out, 2);
    ::execl(program.c_str(), program.c_str(), list.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  return pid;
}

// Takes from this process, and from the program it then executes, what
// lets root read any file, so that HoldDown.dat without read permission
// cannot be opened; false when that cannot be done or does not help.
bool withoutreadoverride(const TempProgramDir& dir) {
  if (::geteuid() == 0) {
    for (const int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH})
      if (::prctl(PR_CAPBSET_DROP, cap, 0, 0, 0) != 0) return false;
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};
    if (::syscall(SYS_capget, &header, data) != 0) return false;
    const std::uint32_t mask = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);
    data[0].effective &= ~mask;
    data[0].permitted &= ~mask;
    data[0].inheritable &= ~mask;
    if (::syscall(SYS_capset, &header, data) != 0) return false;
  }
  const int fd = ::open((dir.path() + "HoldDown.dat").c_str(), O_RDONLY);
  if (fd < 0) return errno == EACCES;
  ::close(fd);
  return false;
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
  // history (280 bytes more) does not. The signal of the limit is left as
  // it is: the program itself makes the write fail instead of dying.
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

  out = dir.run({"week2"}, "prlimit --pid $$ --fsize=" + std::to_string(limit) + ":" + std::to_string(limit));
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
  KillPoints kills(points, elapsed);
  int keptold = 0, gotnew = 0, midwrite = 0;
  while (kills.more()) {
    dir.write("HoldDown.dat", old);
    const auto delay = kills.delay();
    const pid_t pid = start(dir, "week2");
    std::this_thread::sleep_for(delay);
    ::kill(pid, SIGKILL);
    const int status = waitfor(pid);
    if (!WIFSIGNALED(status)) {
      ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }

    const std::string history = dir.read("HoldDown.dat");
    const bool isold = history == old, isnew = history == fresh;
    ASSERT_TRUE(isold || isnew) << "after " << std::chrono::duration<double>(delay).count() << " s: HoldDown.dat of "
                                << history.size() << " bytes is neither history";
    midwrite += dir.exists(newhistoryname);
    keptold += isold;
    gotnew += isnew;

    // The next run finds what the killed one left and ends with the new
    // history, written by it or already there.
    const auto begin = Clock::now();
    const RunOutput next = dir.run({"week2"});
    kills.attempted(WIFSIGNALED(status), Clock::now() - begin);
    ASSERT_EQ(next.exitcode, 0) << next.console;
    ASSERT_TRUE(dir.read("HoldDown.dat") == fresh);
    ASSERT_TRUE(workfilesgone(dir));
  }
  // Most kills must land inside the run, or the test proves nothing.
  EXPECT_GE(kills.killed(), points / 2) << keptold << " old, " << gotnew << " new, " << midwrite
                                        << " while the new history was written";
}

TEST(HoldDownFaults, KilledAnywhereTheComparisonDataIsOldOrNew) {
  // With the comparison on, every Hold and Down entry a finding: LastRun.dat
  // holds the week before's and this week's, a few megabytes. Every other
  // run starts from another series' file, which is kept as LastRun.bak.
  constexpr int holds = 18000, downs = 2000;
  const std::string changes =
      "[general]\nmaxweekhold 0\nmaxweekdown 0\nkeepresult\n[checks]\ncheckholddown\ncheckchanges\n";
  struct Start {
    std::string lastrun, history;  // the files the run starts from
    std::string fresh;             // the LastRun.dat it leaves
  };
  std::vector<Start> starts;
  for (const bool foreign : {false, true}) {
    TempProgramDir reference;
    setup(reference, holds, downs);
    reference.write("Zorvane.cfg", changes);
    if (foreign) {
      std::string other = holddownlist(week1, 10, 0);
      other.replace(other.find("KillNet"), 7, "OtherNet");
      reference.write("other", other);
    }
    ASSERT_EQ(reference.run({foreign ? "other" : "week1"}).exitcode, 0);
    starts.push_back({reference.read("LastRun.dat"), reference.read("HoldDown.dat"), ""});
    reference.write("LastRun.dat", starts.back().lastrun);
    ASSERT_EQ(reference.run({"week2"}).exitcode, 0);
    starts.back().fresh = reference.read("LastRun.dat");
    ASSERT_EQ(reference.exists("LastRun.bak"), foreign);
  }
  ASSERT_GT(starts[0].fresh.size(), starts[0].lastrun.size());

  // The run to interrupt, timed uninterrupted; the shorter of two.
  TempProgramDir dir;
  setup(dir, holds, downs);
  dir.write("Zorvane.cfg", changes);
  auto elapsed = Clock::duration::max();
  for (int i = 0; i < 2; ++i) {
    dir.write("LastRun.dat", starts[0].lastrun);
    dir.write("HoldDown.dat", starts[0].history);
    const auto begin = Clock::now();
    const int status = waitfor(start(dir, "week2"));
    elapsed = std::min(elapsed, Clock::now() - begin);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }

  constexpr int points = 30;
  KillPoints kills(points, elapsed);
  int midwrite = 0;
  for (int attempt = 0; kills.more(); ++attempt) {
    const Start& from = starts[static_cast<std::size_t>(attempt % 2)];
    const bool foreign = attempt % 2 == 1;
    ::unlink((dir.path() + "LastRun.bak").c_str());
    dir.write("LastRun.dat", from.lastrun);
    dir.write("HoldDown.dat", from.history);
    const auto delay = kills.delay();
    const pid_t pid = start(dir, "week2");
    std::this_thread::sleep_for(delay);
    ::kill(pid, SIGKILL);
    const int status = waitfor(pid);
    if (!WIFSIGNALED(status)) {
      ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    const std::string data = dir.read("LastRun.dat");
    ASSERT_TRUE(data == from.lastrun || data == from.fresh)
        << "after " << std::chrono::duration<double>(delay).count() << " s: LastRun.dat of " << data.size()
        << " bytes is neither";
    midwrite += dir.exists("LastRun.dat.new");
    // A whole file is never taken for a damaged one; the backup is whole.
    if (dir.exists("LastRun.bak")) {
      ASSERT_TRUE(foreign);
      ASSERT_TRUE(dir.read("LastRun.bak") == from.lastrun);
    }
    // The next run reads what the killed one left, whole, and ends with
    // this week's file again (after another series' file, its findings
    // depend on whether the killed run had re-created HoldDown.dat).
    const auto begin = Clock::now();
    const RunOutput next = dir.run({"week2"});
    kills.attempted(WIFSIGNALED(status), Clock::now() - begin);
    ASSERT_EQ(next.exitcode, 0) << next.console;
    ASSERT_EQ(maskstamps(dir.log()).find("Comparison data damaged"), std::string::npos);
    ASSERT_FALSE(dir.exists("LastRun.dat.new") || dir.exists("LastRun.bak.new"));
    if (!foreign) {
      ASSERT_TRUE(dir.read("LastRun.dat") == from.fresh);
    }
  }
  EXPECT_GE(kills.killed(), points / 2) << midwrite << " while the new file was written";
}

TEST(HoldDownFaults, UnreadableHistoryIsKeptByteForByte) {
  TempProgramDir dir;
  setup(dir, 50, 10);
  ASSERT_EQ(dir.run({"week1"}).exitcode, 0);
  const std::string history = dir.path() + "HoldDown.dat";
  const std::string old = dir.read("HoldDown.dat");
  ASSERT_EQ(::chmod(history.c_str(), 0), 0);
  const std::string console = dir.path() + "console.txt";
  const int status = waitfor(start(dir, "week2", console, withoutreadoverride));
  ::chmod(history.c_str(), 0644);
  if (WIFEXITED(status) && WEXITSTATUS(status) == unprepared) GTEST_SKIP() << "HoldDown.dat stays readable here";

  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 8);
  const std::string out = dir.read("console.txt");
  EXPECT_NE(out.find("\n Could not read hold/down data.\n"), std::string::npos) << out;
  // The findings of the other checks are still reported before the run
  // ends; the history's are not known.
  EXPECT_NE(out.find(" Report written to " + dir.path() + "results/week2.0.\n"), std::string::npos) << out;
  EXPECT_NE(dir.read("results/week2.0").find("   0 errors."), std::string::npos);
  EXPECT_EQ(out.find("Thanks for using"), std::string::npos);
  const std::string log = maskstamps(dir.log());
  EXPECT_NE(log.find("\n!  DD.MM.YYYY HH:MM:SS Could not read hold/down data. " + std::string(std::strerror(EACCES)) +
                     "\n*  DD.MM.YYYY HH:MM:SS Zorvane ended.\n"),
            std::string::npos)
      << log;
  EXPECT_EQ(log.find("re-created"), std::string::npos) << log;
  EXPECT_TRUE(dir.read("HoldDown.dat") == old) << "HoldDown.dat changed";
  EXPECT_TRUE(workfilesgone(dir)) << testing::PrintToString(dir.list());

  // Readable again, the history moves on from where it was.
  const RunOutput next = dir.run({"week2"});
  EXPECT_EQ(next.exitcode, 0) << next.console;
  EXPECT_NE(dir.read("results/week2.1").find("   10 errors."), std::string::npos);
}
