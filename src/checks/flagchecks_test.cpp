#include "checks/flagchecks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "testsupport/workfiles.h"

namespace {

ConfigList listof(std::initializer_list<const char*> items) {
  ConfigList list;
  for (const char* item : items) list.add(item);
  return list;
}

// One entry parsed from a line, with the findings of the checks run on it.
struct FlagFixture {
  TestFiles t;
  Settings settings = defaultsettings();
  NodelistEntry entry;

  void parse(const std::string& line) { ASSERT_NO_THROW(parseline(line, settings, entry, t.findings)) << line; }
  // Runs one check on the entry: the number of findings it counted.
  std::int64_t run(void (*check)(NodelistEntry&, const Settings&, Findings&)) {
    const std::int64_t before = t.findings.count;
    check(entry, settings, t.findings);
    return t.findings.count - before;
  }
  // The records so far without their positions: "message detail".
  std::vector<std::string> findings() {
    std::vector<std::string> out;
    for (const std::string& line : t.resultlines()) out.push_back(line.substr(line.find(' ') + 1));
    return out;
  }
};

const std::string head = "Hub,100,Some_BBS,Some_Town,Sysop_Name,49-30-000000,9600,";

using Strings = std::vector<std::string>;

}  // namespace

TEST(IsListed, ItemKinds) {
  struct Case {
    std::initializer_list<const char*> items;
    const char* flag;
    bool casesensitive;
    bool listed;
  } cases[] = {
      // "tflag": T and two characters other than Y and Z, in the parser's case.
      {{"tflag"}, "tab", false, true},
      {{"tflag"}, "txc", false, true},
      {{"tflag"}, "tay", false, false},
      {{"tflag"}, "tza", false, false},
      {{"tflag"}, "ta", false, false},
      {{"tflag"}, "tabc", false, false},
      {{"tflag"}, "TAB", false, false},
      {{"tflag"}, "TAB", true, true},
      {{"tflag"}, "tab", true, false},
      {{"TFlag"}, "TXC", true, true},
      {{"tflag"}, "tflag", false, false},  // the word is the item kind, not a flag
      // Exact items, values included.
      {{"cm", "xa"}, "xa", false, true},
      {{"cm", "xa"}, "x", false, false},
      {{"ibn:24554"}, "ibn:24554", false, true},
      {{"ibn:24554"}, "ibn", false, false},
      {{"ibn"}, "ibn:24554", false, false},
      {{"ibn*"}, "ibn:24554", false, true},
      // "*": the text before the first "*" is a prefix, the rest is ignored.
      {{"v32*"}, "v32", false, true},
      {{"v32*"}, "v32b", false, true},
      {{"v32*"}, "v32bis", false, true},
      {{"v32*"}, "v3", false, false},
      {{"v32*"}, "xv32", false, false},
      {{"v*zz"}, "vfc", false, true},
      {{"*"}, "anything", false, true},
      {{"*"}, "", false, true},
      {{"a?b*"}, "a?bc", false, true},  // holds a "*": the "?" is plain text
      {{"a?b*"}, "axbc", false, false},
      // "?": prefix before the first "?" and the item's length.
      {{"x?"}, "xa", false, true},
      {{"x?"}, "xx", false, true},
      {{"x?"}, "x", false, false},
      {{"x?"}, "xab", false, false},
      {{"i?n"}, "ibn", false, true},
      {{"i?n"}, "ibx", false, true},
      {{"i?n"}, "in", false, false},
      {{"i?n"}, "ibnn", false, false},
      {{"?"}, "", false, false},
      // An empty list and an empty flag.
      {{}, "cm", false, false},
      {{"cm"}, "", false, false},
  };
  for (const Case& c : cases) {
    Settings s = defaultsettings();
    s.checkcasesensitive = c.casesensitive;
    EXPECT_EQ(islisted(c.flag, listof(c.items), s), c.listed)
        << "flag '" << c.flag << "' casesensitive " << c.casesensitive;
  }
}

// The index must give the answer of trying every item in list order.
TEST(IsListed, LongListAgreesWithTheWalkOverItems) {
  auto walk = [](std::string_view flag, const ConfigList& list) {
    for (const std::string& item : list.items) {
      if (item == "tflag") {
        if (flag.size() == 3 && flag[0] == 't' && flag.find_first_of("yz", 1) == std::string_view::npos) return true;
      } else if (const std::size_t star = item.find('*'); star != std::string::npos) {
        if (flag.substr(0, star) == std::string_view(item).substr(0, star)) return true;
      } else if (const std::size_t mark = item.find('?'); mark != std::string::npos) {
        if (flag.size() == item.size() && flag.substr(0, mark) == std::string_view(item).substr(0, mark)) return true;
      } else if (flag == item) {
        return true;
      }
    }
    return false;
  };
  ConfigList list;
  for (int i = 0; i < 3000; ++i) list.add("f" + std::to_string(i * 7));
  for (const char* item : {"v32*", "x?", "i?n", "tflag", "ibn:*", "q?*"}) list.add(item);
  const Settings s = defaultsettings();
  int listed = 0;
  for (int i = 0; i < 25000; i += 41) {
    for (const std::string& flag :
         {"f" + std::to_string(i), "v32" + std::to_string(i), "ibn:" + std::to_string(i), "x" + std::to_string(i % 12),
          "t" + std::to_string(i % 100), "q?" + std::to_string(i)}) {
      const bool expected = walk(flag, list);
      ASSERT_EQ(islisted(flag, list, s), expected) << flag;
      listed += expected;
    }
  }
  EXPECT_GT(listed, 0);
}

TEST(CheckNormalFlags, EveryFlagUnknownWithoutListSwitches) {
  FlagFixture f;
  f.settings.otherflags = listof({"*"});  // not consulted: its switch is off
  f.parse(head + "CM,XA,,V34,U,ABC");
  EXPECT_EQ(f.run(checknormalflags), 4);
  EXPECT_EQ(f.findings(), (Strings{"Unknown normal flag cm", "Unknown normal flag xa", "Unknown normal flag ",
                                   "Unknown normal flag v34"}));
  EXPECT_EQ(f.t.resultlines()[0], "0:0:0:100:0/100/4 Unknown normal flag cm");
}

TEST(CheckNormalFlags, FirstListWinsAndSetsItsClass) {
  struct Case {
    const char* flag;
    bool known;
    bool analog, isdn, internet;
  } cases[] = {
      {"cm", true, 0, 0, 0},         // other only
      {"both", true, 0, 0, 0},       // other and modem: other decides
      {"v34", true, 1, 0, 0},        // modem
      {"mi", true, 1, 0, 0},         // modem and ISDN: modem decides
      {"x75", true, 0, 1, 0},        // ISDN
      {"ibn:24554", true, 0, 0, 1},  // internet through "ibn*"
      {"ina", false, 0, 0, 0},       // only in the list whose switch is off
      {"zzz", false, 0, 0, 0},
  };
  // The same answers with the reader's combined index of exact items.
  for (const bool indexed : {false, true})
    for (const Case& c : cases) {
      FlagFixture f;
      f.settings.checkotherflags = f.settings.checkmodemflags = f.settings.checkisdnflags =
          f.settings.checkinternetflags = true;
      f.settings.otherflags = listof({"cm", "both"});
      f.settings.modemflags = listof({"v34", "both", "mi"});
      f.settings.isdnflags = listof({"x75", "mi"});
      f.settings.internetflags = listof({"ibn*"});
      f.settings.checkisdnuserflags = true;
      f.settings.isdnuserflags = listof({"ina"});  // a user list knows no normal flag
      if (indexed) indexflaglists(f.settings);
      f.parse(head + c.flag);
      EXPECT_EQ(f.run(checknormalflags), c.known ? 0 : 1) << c.flag;
      EXPECT_EQ(f.entry.connectanalog, c.analog) << c.flag;
      EXPECT_EQ(f.entry.connectisdn, c.isdn) << c.flag;
      EXPECT_EQ(f.entry.connectinternet, c.internet) << c.flag;
    }
}

TEST(CheckNormalFlags, ClassesAddUpOverTheFlagsAndListSwitchesMatter) {
  FlagFixture f;
  f.settings.checkmodemflags = f.settings.checkinternetflags = true;
  f.settings.modemflags = listof({"v34"});
  f.settings.isdnflags = listof({"x75"});  // switch off: not consulted
  f.settings.internetflags = listof({"ibn"});
  f.parse(head + "V34,X75,IBN,U,V34");
  EXPECT_EQ(f.run(checknormalflags), 1);
  EXPECT_EQ(f.findings(), Strings{"Unknown normal flag x75"});
  EXPECT_TRUE(f.entry.connectanalog);
  EXPECT_FALSE(f.entry.connectisdn);
  EXPECT_TRUE(f.entry.connectinternet);
}

TEST(CheckNormalFlags, ValuesAndEmptyFlags) {
  {
    // The cut has taken the value away before the lookup.
    FlagFixture f;
    f.settings.checkinternetflags = true;
    f.settings.cutinternetflags = true;
    f.settings.internetflags = listof({"ibn", "itn"});
    f.parse(head + "IBN:24554,ITN:60177");
    EXPECT_EQ(f.run(checknormalflags), 0);
    EXPECT_TRUE(f.entry.connectinternet);
  }
  {
    FlagFixture f;
    f.settings.checkinternetflags = true;
    f.settings.internetflags = listof({"ibn", "itn:60177"});
    f.parse(head + "IBN:24554,ITN:60177");
    EXPECT_EQ(f.run(checknormalflags), 1);
    EXPECT_EQ(f.findings(), Strings{"Unknown normal flag ibn:24554"});
  }
  {
    // An empty flag is known only through an item that begins with "*".
    FlagFixture f;
    f.settings.checkotherflags = true;
    f.settings.otherflags = listof({"cm", "?", "x*"});
    f.parse(head + "CM,,XA");
    EXPECT_EQ(f.run(checknormalflags), 1);
    EXPECT_EQ(f.findings(), Strings{"Unknown normal flag "});
    f.settings.otherflags = listof({"*x"});
    EXPECT_EQ(f.run(checknormalflags), 0);
  }
  {
    // T flags through the "tflag" item, in either case setting.
    FlagFixture f;
    f.settings.checkotherflags = true;
    f.settings.otherflags = listof({"tflag"});
    f.parse(head + "TAB,TAY,TA");
    EXPECT_EQ(f.run(checknormalflags), 2);
    EXPECT_EQ(f.findings(), (Strings{"Unknown normal flag tay", "Unknown normal flag ta"}));
  }
  {
    FlagFixture f;
    f.settings.checkcasesensitive = true;
    f.settings.checkotherflags = true;
    f.settings.otherflags = listof({"tflag"});
    f.parse(head + "TAB,tab");
    EXPECT_EQ(f.run(checknormalflags), 1);
    EXPECT_EQ(f.findings(), Strings{"Unknown normal flag tab"});
  }
}

TEST(CheckUserFlags, TheUIsLookedUpToo) {
  {
    FlagFixture f;
    f.settings.checkotheruserflags = true;
    f.settings.otheruserflags = listof({"xyz"});
    f.parse(head + "CM,U,XYZ");
    EXPECT_EQ(f.run(checkuserflags), 1);
    EXPECT_EQ(f.findings(), Strings{"Unknown user flag u"});
  }
  {
    FlagFixture f;
    f.settings.checkotheruserflags = true;
    f.settings.otheruserflags = listof({"u", "xyz"});
    f.parse(head + "CM,U,XYZ");
    EXPECT_EQ(f.run(checkuserflags), 0);
  }
  {
    // Without stripuserflags the first user flag is UXYZ as written.
    FlagFixture f;
    f.settings.checkotheruserflags = true;
    f.settings.otheruserflags = listof({"u", "xyz"});
    f.parse(head + "CM,UXYZ");
    EXPECT_EQ(f.run(checkuserflags), 1);
    EXPECT_EQ(f.findings(), Strings{"Unknown user flag uxyz"});
  }
  {
    // No user flags, nothing to report, whatever the normal flags.
    FlagFixture f;
    f.parse(head + "CM,XYZ");
    EXPECT_EQ(f.run(checkuserflags), 0);
  }
}

TEST(CheckUserFlags, FirstUserListWinsAndSetsItsClass) {
  FlagFixture f;
  f.settings.checkotheruserflags = f.settings.checkmodemuserflags = f.settings.checkisdnuserflags =
      f.settings.checkinternetuserflags = true;
  f.settings.otheruserflags = listof({"u", "both"});
  f.settings.modemuserflags = listof({"both"});
  f.settings.isdnuserflags = listof({"isd?"});
  f.settings.internetuserflags = listof({"ivm"});
  f.settings.checkinternetflags = true;
  f.settings.internetflags = listof({"nope"});  // normal lists know no user flag
  indexflaglists(f.settings);                   // as the reader leaves them
  f.parse(head + "CM,U,BOTH,ISDX,NOPE");
  EXPECT_EQ(f.run(checkuserflags), 1);
  EXPECT_EQ(f.findings(), Strings{"Unknown user flag nope"});
  EXPECT_FALSE(f.entry.connectanalog);
  EXPECT_TRUE(f.entry.connectisdn);
  EXPECT_FALSE(f.entry.connectinternet);

  f.parse(head + "CM,U,IVM");
  EXPECT_FALSE(f.entry.connectisdn);  // the parser clears the classes
  EXPECT_EQ(f.run(checkuserflags), 0);
  EXPECT_TRUE(f.entry.connectinternet);
}

TEST(CheckNormalFlagLength, OnlyNormalFlagsOverTheLimit) {
  const std::string f32(32, 'a');
  const std::string f33(33, 'b');
  FlagFixture f;
  f.parse(head + f32 + "," + f33 + ",CM," + f33 + "," + f33 + ",U," + f33);
  EXPECT_EQ(f.run(checknormalflaglength), 3);
  EXPECT_EQ(f.findings(), Strings(3, "Flag too long " + f33));

  // A negative limit is a huge unsigned one: never reports.
  f.settings.normalflagmaxlength = -1;
  EXPECT_EQ(f.run(checknormalflaglength), 0);
  f.settings.normalflagmaxlength = 0;
  EXPECT_EQ(f.run(checknormalflaglength), 5);
}

TEST(CheckEmailAddressInFlag, AtSignAnywhereInTheFlags) {
  struct Case {
    const char* flags;
    bool cut;
    int records;
  } cases[] = {
      {"CM,IEM:sysop@example.org", false, 1},
      {"CM,INA:x@y,IBN", true, 1},  // seen before the cut removes it
      {"CM,U,SYSOP@HOME", false, 1},
      {"CM,IEM,IBN", false, 0},
  };
  for (const Case& c : cases) {
    FlagFixture f;
    f.settings.cutinternetflags = c.cut;
    f.parse(head + c.flags);
    EXPECT_EQ(f.run(checkemailaddressinflag), c.records) << c.flags;
    EXPECT_EQ(f.findings(), Strings(c.records, "Has Email address in flag ")) << c.flags;
  }
  // Not in the other fields.
  FlagFixture f;
  f.parse("Hub,100,Some_BBS,Some_Town,sysop@home,49-30-000000,9600,CM");
  EXPECT_EQ(f.run(checkemailaddressinflag), 0);
}

TEST(CheckUseOfUserFlag, Cases) {
  const std::string f32 = "x" + std::string(31, 'a');
  const std::string f33 = "x" + std::string(32, 'a');
  struct Case {
    std::string flags;
    bool strip;
    const char* detail;  // null: no record
  } cases[] = {
      {"XA,CM", false, nullptr},
      {"XA,U,NC,XYZ", false, nullptr},
      {"XA,UNC,XYZ", false, "(no comma)."},
      {"UNC,XYZ", false, "(no comma)."},
      {"XA,U,XYZ,UABC", false, "(too long)."},
      {"XA,U,XYZ,U", false, "(too long)."},
      {"XA,U," + f32, false, nullptr},
      {"XA,U," + f33, false, "(too long)."},
      {"XA,UNC," + f33, false, "(no comma)."},  // the first test that fires ends the check
      {"XA,U,NC,XYZ", true, nullptr},
      {"XA,UNC,XYZ", true, "(no comma)."},  // the parser inserted the comma
      {"XA,U,XYZ,UABC", true, nullptr},     // now U,XYZ,ABC
      {"XA,U,ENC,U,XYZ", true, nullptr},
      {"XA,U," + f32, true, nullptr},
      {"XA,U," + f33, true, "(too long)."},
      {"XA,U,XYZ,U" + f32, true, nullptr},  // the prefix goes before the length test
  };
  for (const Case& c : cases) {
    FlagFixture f;
    f.settings.stripuserflags = c.strip;
    f.parse(head + c.flags);
    const int records = c.detail != nullptr ? 1 : 0;
    EXPECT_EQ(f.run(checkuseofuserflag), records) << c.flags << " strip " << c.strip;
    EXPECT_EQ(f.findings(), records ? Strings{std::string("Incorrect use of U-flag ") + c.detail} : Strings{})
        << c.flags << " strip " << c.strip;
  }
  // The U alone is measured too.
  FlagFixture f;
  f.settings.userflagmaxlength = 0;
  f.parse(head + "XA,U");
  EXPECT_EQ(f.run(checkuseofuserflag), 1);
  f.settings.userflagmaxlength = -5;  // taken as unsigned: no limit
  EXPECT_EQ(f.run(checkuseofuserflag), 0);
}

TEST(CheckNcFlag, SysopOfTheCurrentHost) {
  struct Case {
    std::vector<std::string> lines;  // the last one is checked
    bool casesensitive;
    int records;
  } cases[] = {
      {{"Host,100,Net,Town,Joe_Host,1-2-3,300,CM", ",1,Node,Town,Joe_Host,1-2-3,300,CM,U,NC"}, false, 1},
      {{"Host,100,Net,Town,Joe_Host,1-2-3,300,CM", ",1,Node,Town,JOE_HOST,1-2-3,300,XA,UNC"}, false, 1},
      {{"Host,100,Net,Town,Joe_Host,1-2-3,300,CM", "Hub,10,Node,Town,Joe_Host,1-2-3,300,CM,U,NC"}, false, 1},
      {{"Host,100,Net,Town,Joe_Host,1-2-3,300,CM", ",1,Node,Town,Joe_Host,1-2-3,300,CM"}, false, 0},
      {{"Host,100,Net,Town,Joe_Host,1-2-3,300,CM", ",1,Node,Town,Ann,1-2-3,300,CM,U,NC"}, false, 0},
      {{"Host,100,Net,Town,Joe_Host,1-2-3,300,CM", ",1,Node,Town,JOE_HOST,1-2-3,300,U,NC"}, true, 0},
      {{"Host,100,Net,Town,Joe_Host,1-2-3,300,CM", ",1,Node,Town,Joe_Host,1-2-3,300,U,NC"}, true, 1},
      // NC among the normal flags is not the user flag.
      {{"Host,100,Net,Town,Joe_Host,1-2-3,300,CM", ",1,Node,Town,Joe_Host,1-2-3,300,CM,NC"}, false, 0},
      // The Host entry itself is never reported.
      {{"Host,100,Net,Town,Joe_Host,1-2-3,300,CM,U,NC"}, false, 0},
      // A Host line without flags still opens its net with its own sysop.
      {{"Host,100,Net,Town,Joe_Host,1-2-3,300,CM", "Host,200,Net,Town,Ann,1-2-3,300,",
        ",1,Node,Town,Joe_Host,1-2-3,300,CM,U,NC"},
       false,
       0},
      {{"Host,100,Net,Town,Joe_Host,1-2-3,300,CM", "Host,200,Net,Town,Ann,1-2-3,300,",
        ",1,Node,Town,Ann,1-2-3,300,CM,U,NC"},
       false,
       1},
      // A Region or Zone line forgets the host.
      {{"Host,100,Net,Town,Joe_Host,1-2-3,300,CM", "Region,20,Reg,Town,Rita,1-2-3,300,CM",
        ",1,Node,Town,Joe_Host,1-2-3,300,CM,U,NC"},
       false,
       0},
      {{"Host,100,Net,Town,Joe_Host,1-2-3,300,CM", "Zone,2,Zone,Town,Zed,1-2-3,300,",
        ",1,Node,Town,Joe_Host,1-2-3,300,CM,U,NC"},
       false,
       0},
      // An empty sysop is nobody's, even while no host is known.
      {{",1,Node,Town,,1-2-3,300,CM,U,NC"}, false, 0},
      {{"Host,100,Net,Town,Joe_Host,1-2-3,300,CM", "Zone,2,Zone,Town,Zed,1-2-3,300,CM",
        ",1,Node,Town,,1-2-3,300,CM,U,NC"},
       false,
       0},
      {{"Host,100,Net,Town,,1-2-3,300,CM", ",1,Node,Town,,1-2-3,300,CM,U,NC"}, false, 0},
  };
  for (const Case& c : cases) {
    FlagFixture f;
    f.settings.checkncflag = true;
    f.settings.checkcasesensitive = c.casesensitive;
    for (const std::string& line : c.lines) f.parse(line);
    EXPECT_EQ(f.run(checkncflag), c.records) << c.lines.back();
    EXPECT_EQ(f.findings(), Strings(c.records, "Sysop with NC flag is Host .")) << c.lines.back();
  }
}
