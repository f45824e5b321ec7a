/*
 * Runs against the machine's real libz and libarchive, so both must be installed. One test takes
 * SharedLibrary through a success, a missing function and a missing library. The other asks
 * libarchive() and libz() for their tables twice.
 */
#include "platform/sharedlibrary.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/libarchive.h"
#include "platform/libz.h"

TEST(SharedLibrary, LoadsTheSystemsLibrariesAndSaysWhyNot) {
  SharedLibrary z("libz.so.1");
  unsigned long (*compileflags)() = nullptr;  // zlibCompileFlags
  z.find(compileflags, "zlibCompileFlags");
  EXPECT_TRUE(z.loaded()) << z.why();
  EXPECT_NE(compileflags, nullptr);

  void (*missing)() = nullptr;
  // One missing function is enough to turn loaded() false, though libz itself stays open.
  z.find(missing, "no_such_function_here");
  EXPECT_FALSE(z.loaded());
  EXPECT_EQ(missing, nullptr);
  EXPECT_EQ(z.why(), "libz.so.1 lacks no_such_function_here");

  const SharedLibrary none("libzorvane-no-such-library.so.1");
  EXPECT_FALSE(none.loaded());
  // Only the prefix is compared; the rest is the system's wording.
  EXPECT_EQ(none.why().rfind("libzorvane-no-such-library.so.1 could not be loaded: ", 0), 0u) << none.why();
}

TEST(SharedLibrary, TablesAreLoadedWholeOnceForEveryCaller) {
  std::string why;
  const LibArchive* archive = libarchive(why);
  ASSERT_NE(archive, nullptr) << why;
  EXPECT_EQ(libarchive(why), archive);
  EXPECT_NE(archive->archive_read_new, nullptr);
  EXPECT_NE(archive->archive_entry_set_mtime, nullptr);
  const LibZ* z = libz(why);
  ASSERT_NE(z, nullptr) << why;
  EXPECT_EQ(libz(why), z);
  EXPECT_NE(z->inflateReset, nullptr);
  EXPECT_TRUE(why.empty());
}
