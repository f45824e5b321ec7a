// The bundled sample nodelist checked with the shipped configuration gives
// exactly the checked-in report: any change of behaviour shows as a diff.
#include <gtest/gtest.h>

#include <string>

#include "testsupport/programdir.h"

TEST(SampleNodelist, GivesTheExpectedReport) {
  TempProgramDir dir;
  dir.write("Zorvane.cfg", sourcefile("config/Zorvane.cfg"));
  dir.write("nodelist.352", sourcefile("examples/nodelist.352"));
  const RunOutput out = dir.run({"nodelist.352"});
  ASSERT_EQ(out.exitcode, 0) << out.console;
  EXPECT_NE(out.console.find(" Report written to " + dir.path() + "results/nodelist.352.0.\n"), std::string::npos);
  EXPECT_TRUE(
      out.console.ends_with("\n Thanks for using Zorvane!\n\n\n Errors found: 15 (no earlier list to compare with).\n"))
      << out.console;
  EXPECT_EQ(maskstamps(dir.read("results/nodelist.352.0")), sourcefile("src/run/testdata/nodelist.352.report"));
  // The shipped configuration is complete: no section is missing and
  // every rule reads.
  const std::string log = dir.log();
  EXPECT_EQ(log.find("not configured"), std::string::npos) << log;
  EXPECT_EQ(log.find("Incorrect rule"), std::string::npos) << log;
  EXPECT_EQ(log.find("!  "), std::string::npos) << log;
}
