#include "nodelist/parser.h"

#include <gtest/gtest.h>

#include "testsupport/workfiles.h"

TEST(ParseEntry, SplitsFieldsAndFlags) {
  TestFiles t;
  Settings s = defaultsettings();
  NodelistEntry e;
  RunState st;
  ASSERT_EQ(parseline("Hub,100,Some_BBS,Some_Town,Sysop_Name,49-30-000000,9600,CM,XA,TAB,U,ENC", s, e, st, t.files), 0);
  EXPECT_EQ(e.keyword, keywordhub);
  EXPECT_EQ(e.nodefield, "some_bbs");
  EXPECT_EQ(e.baudfield, "9600");
  EXPECT_EQ(e.tflag, "TAB");
  ASSERT_EQ(e.normalflagcount, 3);
  EXPECT_EQ(e.normalflags[2], "tab");
  ASSERT_EQ(e.userflagcount, 2);
  EXPECT_EQ(e.userflags[0], "u");
  EXPECT_EQ(e.userflags[1], "enc");
}
