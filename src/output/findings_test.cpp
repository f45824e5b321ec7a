// The error record's text to the character, and the count beside it.
#include "output/findings.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "testsupport/workfiles.h"

TEST(ErrorRecord, MessageAndDetailTexts) {
  TestFiles t;
  EntryPosition p;
  p.keyword = Keyword::node;
  p.zone = 1;
  p.net = 2;
  p.node = 3;
  // Longer than any ordinary message, to show that the text is kept uncut.
  const std::string longmessage(400, 'm');
  writeerror(t.findings, p, "Illegal baud rate", "14400");
  // An empty detail still leaves the blank after the message, hence the trailing blank in the
  // expected line.
  writeerror(t.findings, p, "Has Email address in flag", "");
  writeerror(t.findings, p, "Sysop also listed in net 2:240 (/5)", "");
  writeerror(t.findings, p, "3", "Weeks hold");
  writeerror(t.findings, p, longmessage, "(x)");
  writeerror(t.findings, p, "Illegal ASCII", "( )");
  EXPECT_EQ(t.findings.count, 6);
  EXPECT_EQ(t.resultlines(), (std::vector<std::string>{
                                 "1:0:0:0:2/3/5 Illegal baud rate 14400",
                                 "1:0:0:0:2/3/5 Has Email address in flag ",
                                 "1:0:0:0:2/3/5 Sysop also listed in net 2:240 (/5) ",
                                 "1:0:0:0:2/3/5 3 Weeks hold",
                                 "1:0:0:0:2/3/5 " + longmessage + " (x)",
                                 "1:0:0:0:2/3/5 Illegal ASCII ( )",
                             }));
}

// The line and the check's name follow the text, each after a tab, and the
// message's size ends the record: texts with blanks and tabs come back
// whole.
TEST(ErrorRecord, LineAndCheckAfterTheText) {
  TestFiles t;
  EntryPosition p;
  p.keyword = Keyword::hold;
  p.zone = 2;
  p.net = 240;
  p.node = 7;
  t.findings.check = "checkbaudrates";
  t.findings.line = 12;
  writeerror(t.findings, p, "Illegal baud rate", "96\t00 x");
  t.findings.check = "checkredundanthub";
  // The line passed here, 9, must win over the current line, 12, which stays set in the sink.
  writeerror(t.findings, p, 9, "No entry in Hub redundant to Hub.", "");
  // Back to the empty name, which is entry 0 of the names, after two others have been looked up.
  t.findings.check = {};
  t.findings.line = 0;
  writeerror(t.findings, p, "3", "Weeks\thold\t");
  // The last field counts the message alone: "Illegal baud rate" has 17 characters, "3" has 1. The
  // third text has tabs of its own, so the three added fields can be told apart only from the end.
  EXPECT_EQ(t.rawresultlines(), (std::vector<std::string>{
                                    "2:0:0:0:240/7/6 Illegal baud rate 96\t00 x\t12\tcheckbaudrates\t17",
                                    "2:0:0:0:240/7/6 No entry in Hub redundant to Hub. \t9\tcheckredundanthub\t33",
                                    "2:0:0:0:240/7/6 3 Weeks\thold\t\t0\t\t1",
                                }));
  // Here the three added fields are gone, while the tab that ends the detail stays.
  EXPECT_EQ(t.resultlines()[2], "2:0:0:0:240/7/6 3 Weeks\thold\t");
}

// Findings written in parts (as the worker threads do) and joined in order
// are the findings written in one: texts, lines, names, count.
TEST(ErrorRecord, JoinedPartsAreTheWhole) {
  EntryPosition p;
  p.keyword = Keyword::node;
  p.zone = 2;
  // "rules" comes twice, and "" is a literal with an address of its own, so it must be matched to
  // the empty name by content.
  const std::string_view names[] = {"checkascii", "rules", "checkbaudrates", "", "rules"};
  // Message, line and node all derive from i, so a finding out of place shows in each of them; the
  // detail's length runs through 0, 1 and 2.
  const auto write = [&](Findings& findings, int from, int to) {
    for (int i = from; i < to; ++i) {
      findings.check = names[i % 5];
      findings.line = i;
      p.node = i;
      writeerror(findings, p, "Message " + std::to_string(i), std::string(static_cast<std::size_t>(i % 3), 'd'));
    }
  };
  Findings whole;
  write(whole, 0, 40);
  // Cuts 0 and 40 leave one part empty. At cut 7 the second part begins with "checkbaudrates" as
  // its name 1, which is name 3 in the joined list, so its indexes must be translated.
  for (const int cut : {0, 1, 7, 39, 40}) {
    Findings joined;
    Findings first;
    Findings second;
    write(first, 0, cut);
    write(second, cut, 40);
    appendfindings(joined, std::move(first));
    // At cut 0 joined is still empty here, so this part is taken over whole; at the other cuts it
    // is appended record by record.
    appendfindings(joined, std::move(second));
    appendfindings(joined, Findings{});
    ASSERT_EQ(joined.count, whole.count) << cut;
    // Stops the test before the loop could index past the end of joined.records.
    ASSERT_EQ(joined.records.size(), whole.records.size()) << cut;
    for (std::size_t i = 0; i < whole.records.size(); ++i) {
      // Each record is read through its own Findings, as its text offset and name index refer to
      // that one.
      const RecordText a = recordtext(whole, whole.records[i]);
      const RecordText b = recordtext(joined, joined.records[i]);
      EXPECT_EQ(a.text, b.text) << cut << " " << i;
      EXPECT_EQ(a.messagesize, b.messagesize);
      EXPECT_EQ(a.line, b.line);
      EXPECT_EQ(a.check, b.check);
      EXPECT_EQ(whole.records[i].node, joined.records[i].node);
    }
  }
}

// A keyword's code or a line beyond what a finding keeps in its own bytes
// comes back whole, in the run's findings and after they are joined or
// put in front of others.
TEST(ErrorRecord, WideCodesAndLinesComeBackWhole) {
  constexpr std::int64_t big = std::int64_t{1} << 40;
  // The first three cases fit in the record, 254 and big - 1 being the largest values that do. The
  // other seven go wide: 255 equals the mark, others have a negative or too large code or line,
  // and the last has both at their minimum.
  const struct {
    std::int32_t code;
    std::int64_t line;
  } cases[] = {
      {5, 0},         {0, 1},
      {254, big - 1}, {255, 7},
      {-3, 9},        {100000, 12},
      {5, big},       {5, std::numeric_limits<std::int64_t>::max()},
      {5, -1},        {std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int64_t>::min()},
  };
  const auto write = [&](Findings& findings) {
    for (std::size_t i = 0; i < std::size(cases); ++i) {
      EntryPosition p;
      p.keyword = static_cast<Keyword>(cases[i].code);
      // Set to something other than none, so that the check for Level::none shows the level is not
      // kept.
      p.level = Level::hub;
      p.zone = 2;
      p.node = static_cast<std::int32_t>(i);
      findings.check = i % 2 == 0 ? "rules" : "checkascii";
      writeerror(findings, p, cases[i].line, "Message " + std::to_string(i), "d");
    }
  };
  // from is the record number at which the cases begin, and how names the step in a failure's
  // output.
  const auto expectcases = [&](const Findings& findings, std::size_t from, const char* how) {
    for (std::size_t i = 0; i < std::size(cases); ++i) {
      const Finding& finding = findings.records[from + i];
      const EntryPosition p = positionof(findings, finding);
      const RecordText r = recordtext(findings, finding);
      EXPECT_EQ(codeof(p.keyword), cases[i].code) << how << " " << i;
      EXPECT_EQ(p.level, Level::none) << how << " " << i;
      EXPECT_EQ(p.zone, 2) << how << " " << i;
      EXPECT_EQ(p.node, static_cast<std::int32_t>(i)) << how << " " << i;
      EXPECT_EQ(r.line, cases[i].line) << how << " " << i;
      EXPECT_EQ(r.text, "Message " + std::to_string(i) + " d") << how << " " << i;
      EXPECT_EQ(r.check, i % 2 == 0 ? "rules" : "checkascii") << how << " " << i;
    }
  };
  Findings alone;
  write(alone);
  expectcases(alone, 0, "written");
  // One finding already present gives the arena a length above zero and a second name, so joining
  // has to shift offsets and translate names instead of taking the part over whole.
  const auto onebefore = [] {
    Findings findings;
    findings.check = "checkflags";
    writeerror(findings, EntryPosition{}, 3, "Before", "");
    return findings;
  };
  Findings joined = onebefore();
  Findings part;
  write(part);
  appendfindings(joined, std::move(part));
  expectcases(joined, 1, "appended");
  Findings inserted = onebefore();
  // part can be filled again because appendfindings left it as a new, empty Findings.
  write(part);
  insertfindings(inserted, 0, std::move(part));
  // The cases now hold records 0 to 9 and "Before" comes last, although its text still stands
  // first in the arena.
  expectcases(inserted, 0, "inserted");
  EXPECT_EQ(recordtext(inserted, inserted.records.back()).text, "Before ");
  EXPECT_EQ(recordtext(inserted, inserted.records.back()).line, 3);
}
