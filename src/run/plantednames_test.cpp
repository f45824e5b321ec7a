// Names of the program directory that someone else got to first: a hard
// link planted at each temporary name is never written through, a FIFO, a
// device or a socket at a lasting name ends the run at once, a signal ends
// a run that waits on its JSON Lines' reader, and a run whose directory is
// renamed under it goes on in the directory it locked, apart from a run
// started at the old path.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "testsupport/programdir.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// Every lasting file in use: the history with its backup, the comparison,
// the report and the JSON Lines.
const char* const config = "[general]\nkeepresult\nkeepholddownbackup\n[checks]\ncheckholddown\ncheckchanges\n";

std::string listof(int day) {
  return ";A Test Nodelist for Friday, December " + std::to_string(day) + ", 2026 -- Day number " +
         std::to_string(334 + day) + " : 1\r\n" +
         "Zone,1,Z,L,Zone_Sysop,1-1-1,300,CM\r\n"
         "Host,2,H,L,Host_Two,1-2-1,300,CM\r\n"
         "Hold,2,N,L,Held,1-2-4,300,CM\r\n"
         ",3,N,L,Too_Less\r\n";
}

const char* const victimtext = "The victim's own text, which no run may touch.\n";

}  // namespace

// A run killed at the wrong moment leaves a temporary name behind, and a
// hard-link backup (cp -al) links it to the backup's copy; or someone
// plants a link to a file of their choosing. The next run writes a new
// file at that name and leaves the linked file as it was.
TEST(PlantedHardLinks, AtTemporaryNamesAreNeverWrittenThrough) {
  const char* const names[] = {
      "HoldDown.dat.new", "HoldDown.bak.new",       "LastRun.dat.new",
      ".out.json.tmp",    "results/.list.18.0.tmp", "results/.list.18.0.nets.tmp",
  };
  for (const char* name : names) {
    SCOPED_TRACE(name);
    TempProgramDir dir;
    TempProgramDir outside;
    dir.write("Zorvane.cfg", config);
    dir.write("list.11", listof(11));
    dir.write("list.18", listof(18));
    ASSERT_EQ(dir.run({"list.11"}).exitcode, 0);
    // The clean second run, for the files it leaves.
    TempProgramDir clean;
    clean.write("Zorvane.cfg", config);
    clean.write("list.11", listof(11));
    clean.write("list.18", listof(18));
    ASSERT_EQ(clean.run({"list.11"}).exitcode, 0);
    ASSERT_EQ(clean.run({"--split-nets", "--json", "out.json", "list.18"}).exitcode, 0);

    outside.write("victim", victimtext);
    const std::string victim = outside.path() + "victim";
    fs::create_hard_link(victim, dir.path() + name);
    const RunOutput out = dir.run({"--split-nets", "--json", "out.json", "list.18"});
    EXPECT_EQ(out.exitcode, 0) << out.console;
    EXPECT_EQ(outside.read("victim"), victimtext);
    EXPECT_EQ(fs::hard_link_count(victim), 1u);
    for (const char* lasting : {"HoldDown.dat", "HoldDown.bak", "LastRun.dat"})
      EXPECT_EQ(dir.read(lasting), clean.read(lasting)) << lasting;
    EXPECT_EQ(dir.read("out.json"), clean.read("out.json"));
    EXPECT_EQ(maskstamps(dir.read("results/list.18.0")), maskstamps(clean.read("results/list.18.0")));
    EXPECT_EQ(dir.list("results/list.18.0.nets"), clean.list("results/list.18.0.nets"));
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir.path() + name)));
  }
}

namespace {

// A FIFO at path; a socket when socket is set.
void plantspecial(const std::string& path, bool socket) {
  if (!socket) {
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0) << path;
    return;
  }
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(path.size(), sizeof address.sun_path);
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0) << std::strerror(errno);
  ::close(fd);
}

}  // namespace

// Each would have held the run in its open for ever, and the lock with it.
TEST(SpecialFiles, AtLastingNamesEndTheRunAtOnce) {
  enum class Kind { fifo, socket, device };
  const struct Case {
    const char* name;
    Kind kind;
    const char* console;  // a line of the console, as for a file that cannot be used
  } cases[] = {
      {"ZORVN.log", Kind::fifo, "\nCould not open log file.\n"},
      {"ZORVN.log", Kind::device, "\nCould not open log file.\n"},
      {"Zorvane.cfg", Kind::fifo, "\n Could not open configuration file.\n"},
      {"Zorvane.cfg", Kind::device, "\n Could not open configuration file.\n"},
      {"HoldDown.dat", Kind::fifo, "\n Could not read hold/down data.\n"},
      {"HoldDown.dat", Kind::socket, "\n Could not read hold/down data.\n"},
      {"HoldDown.bak", Kind::fifo, "\n Could not write hold/down data.\n"},
      {"LastRun.dat", Kind::fifo, "\n Could not read comparison data.\n"},
      {"LastRun.dat", Kind::device, "\n Could not read comparison data.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.kind == Kind::fifo     ? " (FIFO)"
                                        : c.kind == Kind::socket ? " (socket)"
                                                                 : " (device)"));
    TempProgramDir dir;
    dir.write("Zorvane.cfg", config);
    dir.write("list.11", listof(11));
    dir.write("list.18", listof(18));
    // The backup is written only where a history is replaced.
    if (std::string(c.name) == "HoldDown.bak") {
      ASSERT_EQ(dir.run({"list.11"}).exitcode, 0);
    }
    const std::string path = dir.path() + c.name;
    fs::remove(path);
    if (c.kind == Kind::device) {
      fs::create_symlink("/dev/null", path);
    } else {
      plantspecial(path, c.kind == Kind::socket);
    }
    // A run that hangs is ended by the timeout, with another code.
    const auto started = Clock::now();
    const RunOutput out = runcommand("cd " + shellquoted(dir.path()) + " && exec timeout -s KILL 30 ./zorvane list.18");
    EXPECT_LT(Clock::now() - started, std::chrono::seconds(10));
    EXPECT_EQ(out.exitcode, 8) << out.console;
    EXPECT_NE(out.console.find(c.console), std::string::npos) << out.console;
    if (std::string(c.name) == "HoldDown.dat") {
      EXPECT_NE(dir.log().find(" Could not read hold/down data. Is not a regular file\n"), std::string::npos)
          << dir.log();
    }
    // Left as it was.
    const auto status = fs::symlink_status(path);
    EXPECT_EQ(status.type(), c.kind == Kind::fifo     ? fs::file_type::fifo
                             : c.kind == Kind::socket ? fs::file_type::socket
                                                      : fs::file_type::symlink);
  }
}

namespace {

// Every line "Too less fields": JSON Lines well beyond what a pipe holds.
std::string longlist() {
  std::string list;
  for (int i = 1; i <= 5000; ++i) list += "," + std::to_string(i) + ",Short_Entry\r\n";
  return list;
}

// The program in dir on "list" with the arguments before it, its stdout
// to out (or the console file), stderr to console.txt.
pid_t start(const TempProgramDir& dir, const std::vector<std::string>& args, int out = -1) {
  const std::string program = dir.path() + "zorvane";
  const std::string console = dir.path() + "console.txt";
  std::vector<std::string> words{program};
  words.insert(words.end(), args.begin(), args.end());
  words.emplace_back("list");
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int err = ::open(console.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (::chdir(dir.path().c_str()) != 0 || err < 0) ::_exit(127);
    ::dup2(out >= 0 ? out : err, 1);
    ::dup2(err, 2);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  return pid;
}

// The status once the program has ended, or nothing after the time given.
std::optional<int> endedwithin(pid_t pid, std::chrono::seconds bound) {
  const auto deadline = Clock::now() + bound;
  int status = 0;
  while (Clock::now() < deadline) {
    if (::waitpid(pid, &status, WNOHANG) == pid) return status;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return std::nullopt;
}

}  // namespace

// The JSON Lines' open waits for a FIFO's reader and its writes for room
// in the pipe; a signal ends either through the fatal path. The bound is
// generous: the wait looks at the signals several times a second.
TEST(Interrupts, SignalEndsTheWaitOfTheJsonLines) {
  enum class Reader { none, stopped, standardoutput };
  for (const Reader reader : {Reader::none, Reader::stopped, Reader::standardoutput}) {
    SCOPED_TRACE(reader == Reader::none      ? "a FIFO without reader"
                 : reader == Reader::stopped ? "a FIFO's reader that stopped"
                                             : "standard output that is not read");
    TempProgramDir dir;
    dir.write("Zorvane.cfg", "[general]\nkeepresult\n[checks]\n");
    dir.write("list", longlist());
    const std::string fifo = dir.path() + "out.fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    int held = -1;  // the reader's end, never read
    int pipeends[2] = {-1, -1};
    pid_t pid = -1;
    if (reader == Reader::standardoutput) {
      ASSERT_EQ(::pipe2(pipeends, O_CLOEXEC), 0);
      pid = start(dir, {"--json", "-"}, pipeends[1]);
      ::close(pipeends[1]);
      held = pipeends[0];
    } else {
      if (reader == Reader::stopped) held = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
      pid = start(dir, {"--json", "out.fifo"});
    }
    // The report is written before the JSON Lines; then it waits.
    for (int i = 0; i < 3000 && !dir.exists("results/list.0"); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(dir.exists("results/list.0"));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(endedwithin(pid, std::chrono::seconds(0))) << "the run did not wait";
    ::kill(pid, SIGTERM);
    std::optional<int> status = endedwithin(pid, std::chrono::seconds(5));
    if (!status) {
      ::kill(pid, SIGKILL);
      status = endedwithin(pid, std::chrono::seconds(5));
    }
    if (held >= 0) ::close(held);
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 8) << *status;
    const std::string console = dir.read("console.txt");
    EXPECT_NE(console.find("\n Run interrupted.\n"), std::string::npos) << console;
    EXPECT_NE(maskstamps(dir.log()).find("\n!  DD.MM.YYYY HH:MM:SS Run interrupted. \n"), std::string::npos)
        << dir.log();
  }
}

namespace {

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

}  // namespace

// The first run is held on its nodelist, read from a FIFO, after it has
// locked its directory and opened its log and configuration. Its directory
// is then renamed and a new one made at the old path. The first run goes on
// in the directory it locked, under its new name; a run at the old path is
// in another directory, with a lock and files of its own, and shares
// nothing with it; a run at the new name is refused, as the lock says.
TEST(RenamedDirectory, TheRunStaysInTheDirectoryItLocked) {
  TempProgramDir dir;
  TempProgramDir outside;
  dir.write("Zorvane.cfg", config);
  dir.write("list.11", listof(11));
  ASSERT_EQ(dir.run({"list.11"}).exitcode, 0);
  const std::string history = dir.read("HoldDown.dat");
  const std::string fifo = outside.path() + "list.fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  RunOutput first;
  std::thread firstrun(
      [&] { first = runcommand("cd " + shellquoted(dir.path()) + " && exec ./zorvane - <" + shellquoted(fifo)); });
  const int writer = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
  EXPECT_GE(writer, 0);
  EXPECT_TRUE(waitforlock(dir.path())) << "the first run never took the lock";

  const std::string oldpath = dir.path().substr(0, dir.path().size() - 1);
  const std::string moved = outside.path() + "moved";
  fs::rename(oldpath, moved);
  fs::create_directory(oldpath);
  fs::copy_file(moved + "/zorvane", dir.path() + "zorvane");
  dir.write("Zorvane.cfg", config);
  dir.write("list.18", listof(18));
  const RunOutput second = dir.run({"list.18"});
  EXPECT_EQ(second.exitcode, 0) << second.console;
  const RunOutput third = runcommand("exec " + shellquoted(moved + "/zorvane") + " --dir " + shellquoted(moved) + " " +
                                     shellquoted(dir.path() + "list.18"));
  EXPECT_EQ(third.exitcode, 8);
  EXPECT_NE(third.console.find(" Another run is using this program directory.\n"), std::string::npos) << third.console;

  if (writer >= 0) {
    const std::string text = listof(18);
    EXPECT_EQ(::write(writer, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    ::close(writer);
  }
  firstrun.join();
  EXPECT_EQ(first.exitcode, 0) << first.console;
  EXPECT_NE(first.console.find(" Report written to " + dir.path() + "results/stdin.0.\n"), std::string::npos)
      << first.console;
  // Everything of the first run is in the directory it locked.
  EXPECT_TRUE(fs::exists(moved + "/results/stdin.0"));
  EXPECT_NE(outside.read("moved/HoldDown.dat"), history);
  EXPECT_TRUE(fs::exists(moved + "/HoldDown.bak"));
  EXPECT_TRUE(fs::exists(moved + "/LastRun.dat"));
  const std::string firstlog = outside.read("moved/ZORVN.log");
  EXPECT_NE(firstlog.find("Checking nodelist standard input"), std::string::npos) << firstlog;
  EXPECT_NE(firstlog.find("Another run is using this program directory."), std::string::npos) << firstlog;
  // The directory at the old path has the second run's files alone.
  EXPECT_EQ(dir.list("results"), (std::vector<std::string>{"list.18.0"}));
  EXPECT_FALSE(dir.exists("HoldDown.bak"));
  const std::string secondlog = dir.log();
  EXPECT_EQ(secondlog.find("standard input"), std::string::npos) << secondlog;
  EXPECT_EQ(secondlog.find("started."), secondlog.rfind("started.")) << secondlog;
  // Back where the guard of the test directory removes it.
  fs::remove_all(oldpath);
  fs::rename(moved, oldpath);
}
