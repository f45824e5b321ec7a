// Files reached through a directory held open stay in it when its path is
// renamed; the names built for the file functions; the files of the
// program directory that must be regular; and a stream whose writes wait
// in steps still writes every byte.
#include "platform/directory.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/atomicreplace.h"
#include "platform/createfile.h"
#include "platform/filelock.h"
#include "platform/regularfile.h"
#include "platform/textfile.h"
#include "platform/waitingoutput.h"
#include "testsupport/workfiles.h"

namespace fs = std::filesystem;

TEST(Directory, NamesAreBuiltForTheFileFunctions) {
  TestFiles t;
  const Directory dir = opendirectory(t.dir() + "");
  ASSERT_TRUE(dir.isopen());
  EXPECT_EQ(dir.path(), t.dir());
  const AtPath history(dir, "HoldDown.dat");
  EXPECT_EQ(history.dir, dir.fd());
  EXPECT_EQ(history.name, "HoldDown.dat");
  EXPECT_EQ(history.path, t.dir() + "HoldDown.dat");
  EXPECT_EQ(withsuffix(history, ".new").name, "HoldDown.dat.new");
  EXPECT_EQ(withsuffix(history, ".new").path, t.dir() + "HoldDown.dat.new");
  EXPECT_EQ(besidefile(history, "HoldDown.bak").path, t.dir() + "HoldDown.bak");
  const AtPath results = heldpath(dir);
  EXPECT_EQ(results.name, ".");
  EXPECT_EQ(results.path + "/", t.dir());
  EXPECT_EQ(inpath(results, "list.0").name, "list.0");
  EXPECT_EQ(inpath(results, "list.0").path, t.dir() + "list.0");
  // A path as given keeps its directories, in the name and the path.
  const AtPath given(std::string("out/week.json"));
  EXPECT_EQ(given.dir, AT_FDCWD);
  EXPECT_EQ(besidefile(given, ".week.json.tmp").name, "out/.week.json.tmp");
  EXPECT_EQ(inpath(given, "x").name, "out/week.json/x");
  EXPECT_EQ(besidefile(AtPath(std::string("week.json")), "other").name, "other");
}

// Renamed, with another directory put at its path: the held directory is
// the one written to, its lock the one held.
TEST(Directory, HeldDirectoryIsTheOneOpenedWhateverItsPathBecomes) {
  TestFiles t;
  const std::string path = t.dir() + "prog";
  fs::create_directory(path);
  const Directory dir = opendirectory(path);
  ASSERT_TRUE(dir.isopen());
  DirectoryLock lock;
  ASSERT_EQ(lockdirectory(lock, dir), LockResult::taken);
  fs::rename(path, t.dir() + "moved");
  fs::create_directory(path);
  ASSERT_TRUE(createreplacement(AtPath(dir, "HoldDown.dat.new")));
  EXPECT_TRUE(replacefile(AtPath(dir, "HoldDown.dat.new"), AtPath(dir, "HoldDown.dat")));
  EXPECT_TRUE(fs::exists(t.dir() + "moved/HoldDown.dat"));
  EXPECT_TRUE(fs::is_empty(path));
  DirectoryLock other;
  EXPECT_EQ(lockdirectory(other, t.dir() + "moved"), LockResult::busy);
  EXPECT_EQ(lockdirectory(other, path), LockResult::taken);
  // A link at a subdirectory's name is not followed.
  fs::create_directory_symlink(path, t.dir() + "moved/results");
  const Directory results = opensubdirectory(AtPath(dir, "results"));
  EXPECT_FALSE(results.isopen());
  EXPECT_TRUE(errno == ELOOP || errno == ENOTDIR) << errno;
}

TEST(RegularFile, AnythingButARegularFileIsRefusedAtOnce) {
  TestFiles t;
  const Directory dir = opendirectory(t.dir());
  t.writefile("plain", "text\n");
  fs::create_symlink(t.dir() + "plain", t.dir() + "link");
  fs::create_directory(t.dir() + "adir");
  ASSERT_EQ(::mkfifo((t.dir() + "fifo").c_str(), 0600), 0);
  fs::create_symlink("/dev/null", t.dir() + "device");
  const struct Case {
    const char* name;
    int error;  // 0: opened
  } cases[] = {
      {"plain", 0},
      {"link", 0},
      {"missing", ENOENT},
      {"adir", EISDIR},
      {"fifo", notregularfile},
      {"device", notregularfile},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    errno = 0;
    const File file = readregularfile(AtPath(dir, c.name));
    EXPECT_EQ(static_cast<bool>(file), c.error == 0);
    if (c.error != 0) {
      EXPECT_EQ(errno, c.error);
    }
    TextReader reader;
    EXPECT_EQ(reader.openregular(AtPath(dir, c.name)), c.error == 0);
    if (c.error != 0) continue;
    // Read as a file that blocks: O_NONBLOCK is gone.
    EXPECT_EQ(::fcntl(::fileno(file.get()), F_GETFL) & O_NONBLOCK, 0);
    std::string line;
    EXPECT_TRUE(reader.readline(line));
    EXPECT_EQ(line, "text");
  }
  EXPECT_EQ(errortext(notregularfile), "Is not a regular file");
  EXPECT_EQ(errortext(ENOENT), std::strerror(ENOENT));
}

// The C library takes a short write for a failure: every write of the
// stream goes out whole, in pieces a pipe takes at once.
TEST(WaitingOutput, EveryByteReachesASlowReader) {
  int ends[2];
  ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
  std::string sent;
  for (int i = 0; i < 40000; ++i) sent += "line " + std::to_string(i) + "\n";
  std::string received;
  std::thread reader([&] {
    char buffer[1000];
    for (;;) {
      const ssize_t n = ::read(ends[0], buffer, sizeof buffer);
      if (n <= 0) break;
      received.append(buffer, static_cast<std::size_t>(n));
      if (received.size() % 50 == 0) std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
  });
  {
    const File out = interruptiblestream(ends[1]);
    ASSERT_TRUE(out);
    EXPECT_EQ(std::fwrite(sent.data(), 1, sent.size(), out.get()), sent.size());
    EXPECT_EQ(std::fflush(out.get()), 0);
  }
  reader.join();
  ::close(ends[0]);
  EXPECT_EQ(received.size(), sent.size());
  EXPECT_TRUE(received == sent);
}

TEST(WaitingOutput, OpensLikeTheShellWithoutWaitingOnWhatIsNoFifo) {
  TestFiles t;
  t.writefile("old.json", "old text\n");
  {
    const File out = openwaitingoutput(std::string(t.dir() + "old.json"));
    ASSERT_TRUE(out);
    EXPECT_GE(std::fputs("new\n", out.get()), 0);
  }
  TextReader reader;
  ASSERT_TRUE(reader.open(t.dir() + "old.json"));
  std::string line;
  EXPECT_TRUE(reader.readline(line));
  EXPECT_EQ(line, "new");
  EXPECT_FALSE(reader.readline(line));
  errno = 0;
  EXPECT_FALSE(openwaitingoutput(std::string(t.dir() + "missing/out.json")));
  EXPECT_EQ(errno, ENOENT);
  // A FIFO with a reader opens at once.
  const std::string fifo = t.dir() + "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const int readend = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(readend, 0);
  EXPECT_TRUE(openwaitingoutput(fifo));
  ::close(readend);
}
