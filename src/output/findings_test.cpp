// The error record's text to the character, and the count beside it.
#include "output/findings.h"

#include <gtest/gtest.h>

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
  const std::string longmessage(400, 'm');
  writeerror(t.findings, p, "Illegal baud rate", "14400");
  writeerror(t.findings, p, "Has Email address in flag", "");
  writeerror(t.findings, p, "Sysop also listed in net 2:240 (/5)", "");
  writeerror(t.findings, p, "3", "Weeks hold");
  writeerror(t.findings, p, longmessage, "(x)");
  writeerror(t.findings, p, "Illegal ASCII", "( )");
  flushfindings(t.findings);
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
  writeerror(t.findings, p, 9, "No entry in Hub redundant to Hub.", "");
  t.findings.check = {};
  t.findings.line = 0;
  writeerror(t.findings, p, "3", "Weeks\thold\t");
  EXPECT_EQ(t.rawresultlines(), (std::vector<std::string>{
                                    "2:0:0:0:240/7/6 Illegal baud rate 96\t00 x\t12\tcheckbaudrates\t17",
                                    "2:0:0:0:240/7/6 No entry in Hub redundant to Hub. \t9\tcheckredundanthub\t33",
                                    "2:0:0:0:240/7/6 3 Weeks\thold\t\t0\t\t1",
                                }));
  EXPECT_EQ(t.resultlines()[2], "2:0:0:0:240/7/6 3 Weeks\thold\t");

  struct Case {
    std::string rest;
    std::string text;
    std::size_t messagesize;
    std::int64_t line;
    std::string check;
  } cases[] = {
      {"Illegal baud rate 96\t00 x\t12\tcheckbaudrates\t17", "Illegal baud rate 96\t00 x", 17, 12, "checkbaudrates"},
      {"3 Weeks\thold\t\t0\t\t1", "3 Weeks\thold\t", 1, 0, ""},
      // Records of another form are all text: no blank after the message,
      // a size beyond the text, no number where one belongs.
      {"Empty node field. ", "Empty node field. ", 18, 0, ""},
      {"ab\t1\tx\t2", "ab\t1\tx\t2", 8, 0, ""},
      {"ab \t1\tx\t9", "ab \t1\tx\t9", 9, 0, ""},
      {"ab \tl\tx\t2", "ab \tl\tx\t2", 9, 0, ""},
      {"ab \t1\tx\t", "ab \t1\tx\t", 8, 0, ""},
  };
  for (const Case& c : cases) {
    const RecordText r = splitrecordtext(c.rest);
    EXPECT_EQ(r.text, c.text) << c.rest;
    EXPECT_EQ(r.messagesize, c.messagesize) << c.rest;
    EXPECT_EQ(r.line, c.line) << c.rest;
    EXPECT_EQ(r.check, c.check) << c.rest;
  }
}
