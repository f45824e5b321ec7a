/*
 * Runs readcommandline over a small option table and compares what comes out: the options as one
 * line of text, the operands, and the first fault with the option as written. The first test holds
 * lines that read without fault, the second those with one.
 */
#include "platform/commandline.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

// dir and dry-run share their first letter to make "--d" ambiguous, while "--di" is enough for
// dir. 300 lies above any letter, so fail-on-findings has no short form.
constexpr std::array<OptionSpec, 4> table{{
    {"quiet", 'q', false},
    {"dir", 'd', true},
    {"dry-run", 'n', false},
    {"fail-on-findings", 300, false},
}};

CommandLine read(std::vector<std::string> words) {
  // The first word is taken as the program's name; without this one the first option would be
  // lost.
  words.insert(words.begin(), "zorvane");
  return readcommandline(words, table);
}

// Options in the order given, each followed by a space: "-d x -q" gives "d=x q ", key 300 gives
// "300 ". An empty value looks the same as none.
std::string keys(const CommandLine& line) {
  std::string text;
  for (const GivenOption& o : line.options)
    text += (o.key < 256 ? std::string(1, static_cast<char>(o.key)) : std::to_string(o.key)) +
            (o.value.empty() ? "" : "=" + o.value) + " ";
  return text;
}

}  // namespace

// Options behind operands are found because getopt_long moves the operands back; with the GNU C
// library, POSIXLY_CORRECT in the environment turns that off.
TEST(ReadCommandLine, OptionsAndOperandsInEveryForm) {
  struct Case {
    std::vector<std::string> words;
    const char* keys;
    std::vector<std::string> operands;
  } cases[] = {
      {{}, "", {}},
      {{"list"}, "", {"list"}},
      {{"-q", "list"}, "q ", {"list"}},
      {{"list", "-q"}, "q ", {"list"}},  // options may follow the operands
      {{"-qn", "a", "b"}, "q n ", {"a", "b"}},
      {{"-d", "x", "-dy", "--dir", "z", "--dir=w"}, "d=x d=y d=z d=w ", {}},
      {{"--quiet", "--fail-on-findings", "list"}, "q 300 ", {"list"}},
      {{"--qu", "--fail", "list"}, "q 300 ", {"list"}},  // unique abbreviations
      {{"--", "-q", "--dir"}, "", {"-q", "--dir"}},      // "--" ends the options
      {{"-", "list"}, "", {"-", "list"}},
      {{"-d", "-q"}, "d=-q ", {}},  // a value may look like an option
  };
  for (const Case& c : cases) {
    const CommandLine line = read(c.words);
    EXPECT_EQ(line.fault, CommandLineFault::none);
    EXPECT_EQ(keys(line), c.keys);
    EXPECT_EQ(line.operands, c.operands);
  }
}

// In "--quiet -xq" the q is still unread when x fails, so the word before getopt's position is
// "--quiet". As x is not the key of an option starting so, the fault is named "-x". A long option
// is named as typed, without its value: "--di" is not completed, "--bogus=1" loses the "=1".
TEST(ReadCommandLine, FirstFaultIsNamedAsWritten) {
  struct Case {
    std::vector<std::string> words;
    CommandLineFault fault;
    const char* option;
  } cases[] = {
      {{"-x"}, CommandLineFault::unknown, "-x"},
      {{"-qx"}, CommandLineFault::unknown, "-x"},
      {{"-xq"}, CommandLineFault::unknown, "-x"},
      {{"--quiet", "-xq"}, CommandLineFault::unknown, "-x"},
      {{"--bogus"}, CommandLineFault::unknown, "--bogus"},
      {{"--bogus=1"}, CommandLineFault::unknown, "--bogus"},
      {{"--d"}, CommandLineFault::unknown, "--d"},  // ambiguous: dir or dry-run
      {{"-d"}, CommandLineFault::missingvalue, "-d"},
      {{"-qd"}, CommandLineFault::missingvalue, "-d"},
      {{"--dir"}, CommandLineFault::missingvalue, "--dir"},
      {{"list", "--di"}, CommandLineFault::missingvalue, "--di"},
      {{"--quiet=yes"}, CommandLineFault::unexpectedvalue, "--quiet"},
      {{"--fail-on-findings=1"}, CommandLineFault::unexpectedvalue, "--fail-on-findings"},
      {{"-x", "--bogus"}, CommandLineFault::unknown, "-x"},
  };
  for (const Case& c : cases) {
    const CommandLine line = read(c.words);
    EXPECT_EQ(line.fault, c.fault) << c.option;
    EXPECT_EQ(line.faultyoption, c.option);
  }
  // The rest is still read.
  const CommandLine line = read({"-x", "--dir", "d", "list"});
  // "-x" leaves no entry among the options; the fault alone records it.
  EXPECT_EQ(keys(line), "d=d ");
  EXPECT_EQ(line.operands, std::vector<std::string>{"list"});
}
