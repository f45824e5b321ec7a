// The error record: the position the parser leaves in each kind of entry,
// and the record's text to the character.
#include "report/errorrecord.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testsupport/workfiles.h"

TEST(ErrorRecord, PositionOfEveryKindOfEntry) {
  // The order of the cases matters, as each line is parsed on top of the state the lines before it
  // left. After "Hub,100" the node lines keep 2:24:2410:100, and the last line, "Zone,-1", puts
  // region, host and hub back to 0.
  struct Case {
    const char* line;
    // The last number is the keyword's: 5 for a line without one, 6 to 9 for Hold, Down, Pvt and
    // Point. The blank at the end stays because the detail is empty.
    const char* record;
  } cases[] = {
      {"Zone,2,Z,L,S,1-1-1,300,CM", "2:0:0:0:2/0/1 Empty phone field. "},
      {"Region,24,R,L,S,1-1-1,300,CM", "2:24:0:0:24/0/2 Empty phone field. "},
      {",3,N,L,S,1-1-1,300,CM", "2:24:0:0:24/3/5 Empty phone field. "},
      {"Host,2410,H,L,S,1-1-1,300,CM", "2:24:2410:0:2410/0/3 Empty phone field. "},
      {"Hub,100,B,L,S,1-1-1,300,CM", "2:24:2410:100:2410/100/4 Empty phone field. "},
      // The hub of the last Hub line stays with the nodes after it.
      {",5,N,L,S,1-1-1,300,CM", "2:24:2410:100:2410/5/5 Empty phone field. "},
      {"Hold,6,N,L,S,1-1-1,300,CM", "2:24:2410:100:2410/6/6 Empty phone field. "},
      {"Down,7,N,L,S,1-1-1,300,CM", "2:24:2410:100:2410/7/7 Empty phone field. "},
      {"Pvt,8,N,L,S,1-1-1,300,CM", "2:24:2410:100:2410/8/8 Empty phone field. "},
      {"Point,9,N,L,S,1-1-1,300,CM", "2:24:2410:100:2410/9/9 Empty phone field. "},
      {",-12,N,L,S,1-1-1,300,CM", "2:24:2410:100:2410/-12/5 Empty phone field. "},
      {"Zone,-1,Z,L,S,1-1-1,300,CM", "-1:0:0:0:-1/0/1 Empty phone field. "},
  };
  TestFiles t;
  const Settings s = defaultsettings();
  // Entry and state are shared by all cases; making them anew for each would lose the zone, net
  // and hub a node line takes over.
  NodelistEntry e;
  RunState st;
  std::vector<std::string> expected;
  for (const Case& c : cases) {
    // A line that does not parse ends the test, since the positions after it would depend on it.
    ASSERT_EQ(parseline(c.line, s, e, st, t.files), 0) << c.line;
    writeerror(t.files, e, "Empty phone field.", "");
    expected.push_back(c.record);
  }
  EXPECT_EQ(t.resultlines(), expected);
}

TEST(ErrorRecord, MessageAndDetailTexts) {
  TestFiles t;
  // Region, host and hub are not set here and are expected as 0, which gives "1:0:0:0:2/3/5".
  EntryPosition p;
  p.keyword = keywordnode;
  p.zone = 1;
  p.net = 2;
  p.node = 3;
  // Long enough to show that a message is written whole and not cut to a fixed size.
  const std::string longmessage(400, 'm');
  writeerror(t.files, p, "Illegal baud rate", "14400");
  writeerror(t.files, p, "Has Email address in flag", "");
  writeerror(t.files, p, "Sysop also listed in net 2:240 (/5)", "");
  // The record does not show where the message ends: "3" and "Weeks hold" read as "3 Weeks hold".
  writeerror(t.files, p, "3", "Weeks hold");
  writeerror(t.files, p, longmessage, "(x)");
  writeerror(t.files, p, "Illegal ASCII", "( )");
  flushresult(t.files);
  EXPECT_EQ(t.resultlines(), (std::vector<std::string>{
                                 "1:0:0:0:2/3/5 Illegal baud rate 14400",
                                 "1:0:0:0:2/3/5 Has Email address in flag ",
                                 "1:0:0:0:2/3/5 Sysop also listed in net 2:240 (/5) ",
                                 "1:0:0:0:2/3/5 3 Weeks hold",
                                 "1:0:0:0:2/3/5 " + longmessage + " (x)",
                                 "1:0:0:0:2/3/5 Illegal ASCII ( )",
                             }));
}
