// The engine's whole check of a list: what it gives the layer above beside
// the findings is the same on one thread and in blocks on several.
#include "engine/engine.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "config/configreader.h"
#include "output/fatal.h"
#include "platform/memorysource.h"
#include "testsupport/workfiles.h"

namespace {

struct Checked {
  std::vector<std::pair<std::string, std::int64_t>> noted;
  std::vector<std::string> findings;
  EngineResult result;
};

// The list read from memory, or from a file, which the threads read in
// pieces of its mapping.
Checked checklist(const std::string& text, EngineJobs jobs, bool noting = true, bool fromfile = false) {
  TestFiles t;
  Settings settings = defaultsettings();
  settings.checkduplicateaka = true;
  settings.checklineends = true;
  TextReader reader;
  if (fromfile)
    EXPECT_TRUE(reader.open(t.writefile("nodelist.001", text)));
  else
    reader.open(std::make_unique<MemorySource>(std::make_shared<const std::string>(text)));
  const std::string path = "nodelist.001";
  const AtPath holddown(t.dir() + "HoldDown.dat");
  const EngineInput input{settings, reader, false, path, path, holddown, 0, true};
  CrossEntryRecords records;
  Checked checked;
  EngineOutputs outputs{t.findings, records, t.log, nullptr, nullptr};
  if (noting)
    outputs.noteline = [&](std::string_view line, std::int64_t number) {
      checked.noted.emplace_back(std::string(line), number);
    };
  checked.result = checknodelist(input, outputs, jobs, [](const EngineResult&) {});
  checked.findings = t.rawresultlines();
  return checked;
}

// A list of nets, each with a few nodes, a comment and an empty line.
std::string netlist(int nets) {
  std::string text = ";A comment first\r\nZone,2,Z,L,Zc,1-1-1,300,CM\r\n";
  for (int net = 1; net <= nets; ++net) {
    text += "Host," + std::to_string(100 + net) + ",H,L,Hs,1-1-1,300,CM\r\n;S between\r\n\r\n";
    for (int node = 1; node <= 3; ++node) text += "," + std::to_string(node) + ",N,L,S,1-1-1,300,CM\r\n";
  }
  return text;
}

}  // namespace

// Every entry line is noted once, in list order with its number, whether
// the blocks take over at the first part line or not; comment and empty
// lines are not.
TEST(CheckNodelist, NotesEveryEntryLineInOrderOnOneThreadAndInBlocks) {
  // Lines longer than a block's text room among them, a part line's too,
  // in a net listed twice.
  std::string text = netlist(1500);
  const std::size_t at = text.find("Host,800,");
  text.insert(at, "Host,801,H," + std::string(100'000, 'L') + ",Hs,1-1-1,300,CM\r\n,1," + std::string(200'000, 'N') +
                      ",L,S,1-1-1,300,CM\r\n");
  const Checked one = checklist(text, EngineJobs{1, true});
  ASSERT_FALSE(one.result.threaded);
  const Checked many = checklist(text, EngineJobs{4, true});
  ASSERT_TRUE(many.result.threaded);
  EXPECT_EQ(one.noted, many.noted);
  EXPECT_EQ(one.findings, many.findings);
  EXPECT_FALSE(one.findings.empty());
  ASSERT_EQ(one.noted.size(), 1 + 1500 * 4 + 2);
  EXPECT_EQ(one.noted[1 + 699 * 4].first.size(), 100'000 + 27);
  EXPECT_EQ(one.noted.front(), std::make_pair(std::string("Zone,2,Z,L,Zc,1-1-1,300,CM"), std::int64_t{2}));
  EXPECT_EQ(one.noted[1].second, 3);
  EXPECT_EQ(one.noted[2].second, 6);
  EXPECT_EQ(one.noted.back().second, 2 + 1500 * 6 + 2);
  // Nothing to note with: the same check.
  EXPECT_EQ(checklist(text, EngineJobs{4, true}, false).findings, one.findings);
  // From a file, the same.
  const Checked pieces = checklist(text, EngineJobs{4, true}, true, true);
  EXPECT_TRUE(pieces.result.threaded);
  EXPECT_EQ(pieces.noted, one.noted);
  EXPECT_EQ(pieces.findings, one.findings);
}

// What follows a Ctrl-Z, and a list that ends without one, told the same
// from a file on one thread and read in pieces by several.
TEST(CheckNodelist, EndOfTheTextFromAFileOnOneThreadAndInPieces) {
  for (const std::string end : {"\x1a", "\x1a\r\n;after", ",9,Last,L,S,1-1-1,300,CM", ",9,Cut\x1a,L"}) {
    SCOPED_TRACE(end);
    const std::string text = netlist(900) + end;
    const Checked one = checklist(text, EngineJobs{1, true}, true, true);
    const Checked many = checklist(text, EngineJobs{4, true}, true, true);
    ASSERT_TRUE(many.result.threaded);
    EXPECT_EQ(many.noted, one.noted);
    EXPECT_EQ(many.findings, one.findings);
    // Bytes after the Ctrl-Z, or a last line without its line end.
    EXPECT_EQ(one.findings.empty(), end == "\x1a");
  }
}

// A line beyond the reader's limit ends the check, named by its number,
// after the lines before it, whether the blocks had taken over or not.
TEST(CheckNodelist, LineBeyondTheLimitEndsTheCheckWithItsNumber) {
  const std::string text = netlist(600) + std::string(300, 'x') + "\r\n" + netlist(1);
  const std::int64_t longline = 2 + 600 * 6 + 1;
  for (const std::size_t threads : {1, 4}) {
    for (const bool fromfile : {false, true}) {
      SCOPED_TRACE(std::to_string(threads) + (fromfile ? " from a file" : ""));
      TestFiles t;
      const Settings settings = defaultsettings();
      TextReader reader;
      if (fromfile)
        ASSERT_TRUE(reader.open(t.writefile("nodelist.001", text)));
      else
        reader.open(std::make_unique<MemorySource>(std::make_shared<const std::string>(text)));
      reader.limitlines(200);
      const std::string path = "nodelist.001";
      const AtPath holddown(t.dir() + "HoldDown.dat");
      const EngineInput input{settings, reader, false, path, path, holddown, 0, true};
      CrossEntryRecords records;
      const EngineOutputs outputs{t.findings, records, t.log, nullptr, nullptr};
      try {
        checknodelist(input, outputs, EngineJobs{threads, true}, [](const EngineResult&) {});
        ADD_FAILURE() << "no failure";
      } catch (const FatalError& failure) {
        EXPECT_EQ(failure.message, "Nodelist line " + std::to_string(longline) + " is longer than 16 MiB.");
        EXPECT_EQ(failure.text, path);
      }
    }
  }
}
