// End to end: a list whose nodes in 2,000 nets share one dummy phone, as
// lists that write 000-000-000-000 for no number do, gives findings that
// grow with the list: ten named places and one count per node.
#include <gtest/gtest.h>

#include <string>

#include "testsupport/programdir.h"

TEST(SharedPhones, TwoThousandNetsSharingOnePhoneGiveElevenFindingsEach) {
  std::string list = ";A Test Nodelist for Friday, December 18, 2026 -- Day number 352 : 1\r\n";
  list += "Zone,2,Z2,Town,Zed,49-30-0200,300,CM\r\n";
  for (int net = 100; net < 2100; ++net) {
    const std::string n = std::to_string(net);
    list += "Host," + n + ",Net_" + n + ",Town,Host_" + n + ",49-30-" + n + ",300,CM\r\n";
    // A word in the phone field is no number: never compared.
    list += ",1,Node_" + n + ",Town,Sysop_" + n + ",000-000-000-000,300,CM\r\n";
    list += ",2,Other_" + n + ",Town,Other_" + n + ",Unpublished,300,CM\r\n";
  }
  TempProgramDir dir;
  dir.write("Zorvane.cfg", sourcefile("config/Zorvane.cfg"));
  dir.write("nodelist.352", list);
  const RunOutput out = dir.run({"-q", "--json", "findings.jsonl", "nodelist.352"});
  ASSERT_EQ(out.exitcode, 0) << out.console;
  const std::string report = dir.read("results/nodelist.352.0");
  // Per node 10 + 1 shared-phone findings; per Unpublished node its two
  // bad-phone findings; and the list's CRC.
  EXPECT_NE(report.find("Total number of errors in nodelist: " + std::to_string(2000 * 11 + 2000 * 2 + 1) + "\n"),
            std::string::npos)
      << report.substr(0, 600);
  // The report sorts the count before the places it follows.
  EXPECT_NE(
      report.find("2:100/1 Phone also listed in 1989 more nets. \n2:100/1 Phone also listed in net 2:101 (/1) \n"),
      std::string::npos);
  EXPECT_NE(report.find("2:2099/1 Phone also listed in net 2:2089 (/1) \n2:2099/1 Phone also listed in net 2:2090 (/1) "
                        "\n2:2099/1 Phone also listed in net 2:2091 (/1) \n"),
            std::string::npos);
  EXPECT_EQ(report.find("2:2099/1 Phone also listed in net 2:2088 (/1)"), std::string::npos);
  EXPECT_EQ(report.find("2:100/2 Phone also listed"), std::string::npos);
}
