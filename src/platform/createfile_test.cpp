// Files created in the program directory never write through a link
// planted at their names, and the directory lock keeps a second holder out.
#include "platform/createfile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/atomicreplace.h"
#include "platform/fileinfo.h"
#include "platform/filelock.h"
#include "testsupport/workfiles.h"

namespace fs = std::filesystem;

namespace {

// Opening the victim through a link and emptying or writing it would change this text, so each
// test compares it afterwards.
const std::string victimtext = "the victim's own text\n";

// Follows links, and gives an empty string for a missing file as for an empty one; whether the
// name is a file of its own has to be asked separately.
std::string contentof(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Flushed, so that contentof sees the text while the stream is still open. The stream is tested
// first, as a failed open would hand fputs a null pointer.
bool writes(const File& file, const std::string& text) {
  return file && std::fputs(text.c_str(), file.get()) >= 0 && std::fflush(file.get()) == 0;
}

// What stands at the name before the file is created.
enum class Planted { nothing, stalefile, linktovictim, danglinglink, hardlinktovictim, directory, fifo };

struct Scene {
  std::string path;
  std::string victim;  // outside the name, must stay as it was
  // Where the dangling link points. Nothing makes this file, so if it exists afterwards it was
  // created through the link.
  std::string dangling;
};

Scene plant(const TestFiles& t, Planted planted) {
  Scene s{t.dir() + "work", t.writefile("victim", victimtext), t.dir() + "nowhere"};
  switch (planted) {
    case Planted::nothing: break;
    case Planted::stalefile: t.writefile("work", "stale\n"); break;
    case Planted::linktovictim: fs::create_symlink(s.victim, s.path); break;
    case Planted::danglinglink: fs::create_symlink(s.dangling, s.path); break;
    case Planted::hardlinktovictim: fs::create_hard_link(s.victim, s.path); break;
    case Planted::directory: fs::create_directory(s.path); break;
    case Planted::fifo: ::mkfifo(s.path.c_str(), 0600); break;
  }
  return s;
}

}  // namespace

TEST(CreateFile, NewFileRefusesAnythingOfItsName) {
  for (const Planted planted : {Planted::stalefile, Planted::linktovictim, Planted::danglinglink,
                                Planted::hardlinktovictim, Planted::directory}) {
    TestFiles t;
    const Scene s = plant(t, planted);
    EXPECT_FALSE(createnewfile(s.path)) << static_cast<int>(planted);
    EXPECT_EQ(contentof(s.victim), victimtext);
    // symlink_status looks at the name itself and does not follow it.
    EXPECT_FALSE(fs::exists(fs::symlink_status(s.dangling)));
  }
  TestFiles t;
  const Scene s = plant(t, Planted::nothing);
  EXPECT_TRUE(writes(createnewfile(s.path), "new\n"));
  EXPECT_EQ(contentof(s.path), "new\n");
}

TEST(CreateFile, WorkFileReplacesWhatWasThereWithoutTouchingATarget) {
  for (const Planted planted : {Planted::nothing, Planted::stalefile, Planted::linktovictim, Planted::danglinglink,
                                Planted::hardlinktovictim}) {
    TestFiles t;
    const Scene s = plant(t, planted);
    const File file = createworkfile(s.path);
    ASSERT_TRUE(file) << static_cast<int>(planted);
    // Empty although the stale file and both links to the victim led to text before.
    EXPECT_EQ(contentof(s.path), "") << static_cast<int>(planted);
    EXPECT_TRUE(writes(file, "record\n"));
    // Read and written both, as the record files are.
    std::rewind(file.get());
    // On a stream open for both, reading may follow writing only after a repositioning, which the
    // rewind gives; it also goes back to the "r" of "record".
    char c = 0;
    EXPECT_EQ(std::fread(&c, 1, 1, file.get()), 1u);
    EXPECT_EQ(c, 'r');
    // The name is now a file in its own right; a check that followed links would also accept one
    // to the victim.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(s.path))) << static_cast<int>(planted);
    EXPECT_EQ(contentof(s.path), "record\n");
    // For the hard link, removal took away one name of the file, and its text lives on under the
    // victim's.
    EXPECT_EQ(contentof(s.victim), victimtext) << static_cast<int>(planted);
    EXPECT_FALSE(fs::exists(fs::symlink_status(s.dangling)));
  }
  // A directory of that name cannot be removed as a file: no work file.
  TestFiles t;
  const Scene s = plant(t, Planted::directory);
  // unlink does not remove a directory, and the exclusive creation then fails because the name is
  // taken.
  EXPECT_FALSE(createworkfile(s.path));
  EXPECT_TRUE(fs::is_directory(s.path));
}

// A file written beside the one it replaces (HoldDown.dat.new and the
// like): what a killed run left, a planted link of either kind or a FIFO
// goes, a link as a link; the new file is its own.
TEST(CreateFile, ReplacementNeverWritesThroughWhatWasThere) {
  for (const Planted planted : {Planted::nothing, Planted::stalefile, Planted::linktovictim, Planted::danglinglink,
                                Planted::hardlinktovictim, Planted::fifo}) {
    TestFiles t;
    const Scene s = plant(t, planted);
    const File file = createreplacement(s.path);
    ASSERT_TRUE(file) << static_cast<int>(planted);
    EXPECT_TRUE(writes(file, "new\n"));
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(s.path))) << static_cast<int>(planted);
    EXPECT_EQ(contentof(s.path), "new\n");
    EXPECT_EQ(contentof(s.victim), victimtext) << static_cast<int>(planted);
    EXPECT_EQ(fs::hard_link_count(s.victim), 1u) << static_cast<int>(planted);
    EXPECT_FALSE(fs::exists(fs::symlink_status(s.dangling)));
  }
  TestFiles t;
  const Scene s = plant(t, Planted::directory);
  EXPECT_FALSE(createreplacement(s.path));
  EXPECT_TRUE(fs::is_directory(s.path));
}

TEST(CreateFile, AppendFileAppendsButNeverThroughALink) {
  // A FIFO is refused at once, not waited on for a reader.
  for (const Planted planted : {Planted::linktovictim, Planted::danglinglink, Planted::directory, Planted::fifo}) {
    TestFiles t;
    const Scene s = plant(t, planted);
    EXPECT_FALSE(openappendfile(s.path)) << static_cast<int>(planted);
    EXPECT_EQ(contentof(s.victim), victimtext);
    EXPECT_FALSE(fs::exists(fs::symlink_status(s.dangling)));
  }
  TestFiles t;
  const Scene s = plant(t, Planted::stalefile);
  EXPECT_TRUE(writes(openappendfile(s.path), "more\n"));
  EXPECT_TRUE(writes(openappendfile(s.path), "again\n"));
  EXPECT_EQ(contentof(s.path), "stale\nmore\nagain\n");
  const Scene fresh = plant(t, Planted::nothing);
  fs::remove(fresh.path);
  EXPECT_TRUE(writes(openappendfile(fresh.path), "first\n"));
  EXPECT_EQ(contentof(fresh.path), "first\n");
}

TEST(CreateFile, SymbolicLinksAreTold) {
  for (const Planted planted : {Planted::nothing, Planted::stalefile, Planted::linktovictim, Planted::danglinglink,
                                Planted::hardlinktovictim, Planted::directory}) {
    TestFiles t;
    const Scene s = plant(t, planted);
    // Just the two symbolic links count. The dangling one must be told although its target is
    // missing, and a hard link is no link in this sense.
    EXPECT_EQ(issymboliclink(s.path), planted == Planted::linktovictim || planted == Planted::danglinglink)
        << static_cast<int>(planted);
  }
}

TEST(DirectoryLock, OneHolderAtATime) {
  TestFiles t;
  DirectoryLock first;
  ASSERT_EQ(lockdirectory(first, t.dir()), LockResult::taken);
  EXPECT_TRUE(first.held());
  // Each open of the directory is a holder of its own, in this process too.
  DirectoryLock second;
  EXPECT_EQ(lockdirectory(second, t.dir()), LockResult::busy);
  EXPECT_FALSE(second.held());
  // Moving or removing the files in it changes nothing.
  fs::rename(t.log.path, t.dir() + "ZORVN.log.1");
  EXPECT_EQ(lockdirectory(second, t.dir()), LockResult::busy);

  // A moved lock is still held; the one moved from holds nothing.
  DirectoryLock moved = std::move(first);
  EXPECT_TRUE(moved.held());
  EXPECT_EQ(lockdirectory(second, t.dir()), LockResult::busy);
  moved.release();
  EXPECT_EQ(lockdirectory(second, t.dir()), LockResult::taken);
  {
    DirectoryLock scoped;
    EXPECT_EQ(lockdirectory(scoped, t.dir() + "."), LockResult::busy);
  }
  second = DirectoryLock();
  {
    DirectoryLock scoped;
    EXPECT_EQ(lockdirectory(scoped, t.dir()), LockResult::taken);
  }
  EXPECT_EQ(lockdirectory(second, t.dir()), LockResult::taken);
}

TEST(DirectoryLock, WhatIsNoDirectoryCannotBeLocked) {
  TestFiles t;
  DirectoryLock lock;
  // What cannot be opened as a directory gives failed and not busy, so a wrong path is told apart
  // from another holder.
  EXPECT_EQ(lockdirectory(lock, t.dir() + "missing"), LockResult::failed);
  EXPECT_EQ(lockdirectory(lock, t.writefile("plain", "")), LockResult::failed);
  EXPECT_FALSE(lock.held());
}
