/*
 * Runs readoptions on short word lists and compares the resulting fields and the exact error text.
 * The cases go through read, which puts the program's name in front, so they hold only the words
 * typed after it. One test covers well-formed lines and defaults, one the faults, and one the
 * number that --jobs takes.
 */
#include "run/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

Options read(std::vector<std::string> words) {
  words.insert(words.begin(), "zorvane");
  return readoptions(words);
}

}  // namespace

TEST(ReadOptions, EveryOptionInItsField) {
  const Options none = read({"nodelist.352"});
  EXPECT_FALSE(none.help || none.version || none.quiet || none.failonfindings);
  EXPECT_FALSE(none.dir || none.range);
  EXPECT_EQ(none.nodelists, std::vector<std::string>{"nodelist.352"});
  EXPECT_EQ(none.error, "");

  const Options all = read({"-h", "-V", "-q", "--fail-on-findings", "-d", "/fido/z", "-r", "2:24", "a", "b"});
  EXPECT_TRUE(all.help && all.version && all.quiet && all.failonfindings);
  EXPECT_EQ(all.dir, "/fido/z");
  EXPECT_EQ(all.range, "2:24");
  EXPECT_EQ(all.nodelists, (std::vector<std::string>{"a", "b"}));

  // The empty word after --range is its value, not a missing one, and -- ends the options, so the
  // -r behind it lands in nodelists.
  const Options longforms = read({"--help", "--version", "--quiet", "--dir=/x", "--range", "", "--", "-r"});
  EXPECT_TRUE(longforms.help && longforms.version && longforms.quiet);
  EXPECT_EQ(longforms.dir, "/x");
  EXPECT_EQ(longforms.range, "");  // given, empty: the whole list
  EXPECT_EQ(longforms.nodelists, std::vector<std::string>{"-r"});

  EXPECT_EQ(read({"-d", "a", "--dir", "b"}).dir, "b");  // the last wins

  // Options are still read after an operand: list stands before the second --json, whose out.json
  // replaces the "-".
  const Options outputs = read({"--json", "-", "--split-nets", "list", "--json=out.json", "--html", "page.html"});
  EXPECT_TRUE(outputs.splitnets);
  EXPECT_EQ(outputs.json, "out.json");
  EXPECT_EQ(outputs.html, "page.html");
  EXPECT_EQ(outputs.nodelists, std::vector<std::string>{"list"});
  EXPECT_FALSE(none.json || none.splitnets || none.html);
  EXPECT_EQ(read({"--html"}).error, "Option needs a value (--html).");
  EXPECT_FALSE(none.checkconfig || none.all);
  const Options check = read({"--check-config", "-d", "/x"});
  EXPECT_TRUE(check.checkconfig);
  EXPECT_FALSE(check.all);
  EXPECT_EQ(check.error, "");
  const Options listall = read({"--all", "list"});
  EXPECT_TRUE(listall.all);
  EXPECT_FALSE(listall.checkconfig);
}

TEST(ReadOptions, FaultsInWords) {
  EXPECT_EQ(read({"--bogus", "list"}).error, "Unknown option (--bogus).");
  EXPECT_EQ(read({"list", "-r"}).error, "Option needs a value (-r).");
  EXPECT_EQ(read({"--version=2"}).error, "Option takes no value (--version).");
  EXPECT_EQ(read({"--check-config", "nodelist.352"}).error, "Option takes no nodelist (--check-config).");
  // The x belongs to the option and is no nodelist, so the fault is reported and not the nodelist
  // message.
  EXPECT_EQ(read({"--check-config=x"}).error, "Option takes no value (--check-config).");
}

TEST(ReadOptions, JobsAreAWholeNumberInRange) {
  struct Case {
    std::vector<std::string> arguments;
    std::optional<int> jobs;
    std::string error;
  };
  // A bad number is reported as --jobs even when -j was typed, since readoptions words that
  // message itself; a missing value is reported as typed. The message for " 2" has two blanks, one
  // of them from the value. 1 and 256 are the accepted ends, 0 and 257 the nearest values outside.
  const Case cases[] = {
      {{"-j", "4", "list"}, 4, ""},
      {{"--jobs=1", "list"}, 1, ""},
      {{"-j256", "list"}, 256, ""},
      {{"list"}, std::nullopt, ""},
      {{"-j", "0", "list"}, std::nullopt, "Option needs a number from 1 to 256 (--jobs 0)."},
      {{"-j", "257", "list"}, std::nullopt, "Option needs a number from 1 to 256 (--jobs 257)."},
      {{"--jobs", "2x", "list"}, std::nullopt, "Option needs a number from 1 to 256 (--jobs 2x)."},
      {{"--jobs", " 2", "list"}, std::nullopt, "Option needs a number from 1 to 256 (--jobs  2)."},
      {{"--jobs", "-3", "list"}, std::nullopt, "Option needs a number from 1 to 256 (--jobs -3)."},
      {{"list", "-j"}, std::nullopt, "Option needs a value (-j)."},
  };
  for (const Case& c : cases) {
    const Options options = read(c.arguments);
    EXPECT_EQ(options.jobs, c.jobs) << c.arguments[0] << " " << c.arguments[1];
    EXPECT_EQ(options.error, c.error) << c.arguments[0];
  }
}
