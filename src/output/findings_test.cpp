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
