#include "nodelist/parser.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "nodelist/flagedits.h"
#include "output/fatal.h"
#include "testsupport/workfiles.h"

namespace {

struct Parsed {
  std::optional<FatalError> fatal;  // what ended the parse, if anything did
  NodelistEntry entry;
  std::int64_t findings = 0;
  std::vector<std::string> records;
};

// Parses the lines in turn with one entry, as the main loop does.
Parsed parse(const std::vector<std::string>& lines, const Settings& s) {
  TestFiles t;
  Parsed p{};
  for (const auto& line : lines) {
    try {
      parseline(line, s, p.entry, t.findings);
    } catch (const FatalError& failure) {
      p.fatal = failure;
      break;
    }
  }
  p.findings = t.findings.count;
  p.records = t.resultlines();
  return p;
}

std::vector<std::string> texts(const std::vector<std::string_view>& views) { return {views.begin(), views.end()}; }

}  // namespace

TEST(ParseEntry, SplitsFieldsAndFlags) {
  const Parsed p =
      parse({"Hub,100,Some_BBS,Some_Town,Sysop_Name,49-30-000000,9600,CM,XA,TAB,U,ENC"}, defaultsettings());
  ASSERT_FALSE(p.fatal);
  const NodelistEntry& e = p.entry;
  EXPECT_EQ(e.position.keyword, Keyword::hub);
  EXPECT_EQ(e.nodefield, "some_bbs");
  EXPECT_EQ(e.locationfield, "some_town");
  EXPECT_EQ(e.sysopfield, "sysop_name");
  EXPECT_EQ(e.phonefield, "49-30-000000");
  EXPECT_EQ(e.baudfield, "9600");
  EXPECT_EQ(e.tflag, "TAB");  // keeps the nodelist's case
  EXPECT_EQ(texts(e.normalflags), (std::vector<std::string>{"cm", "xa", "tab"}));
  EXPECT_EQ(texts(e.userflags), (std::vector<std::string>{"u", "enc"}));
  // The separators became NULs in the one line buffer.
  EXPECT_EQ(e.line.size(), e.length);
  EXPECT_EQ(e.line.find(','), std::string::npos);
  EXPECT_TRUE(p.records.empty());
}

TEST(ParseEntry, TracksThePosition) {
  struct Step {
    const char* line;
    std::vector<int> expected;  // level, keyword, zone, region, host, hub, net, node
  };
  const std::vector<Step> steps = {
      {"Zone,2,Z,L,S,1-1-1,300,CM", {1, 1, 2, 0, 0, 0, 2, 0}},
      {",7,N,L,S,1-1-1,300,CM", {1, 5, 2, 0, 0, 0, 2, 7}},
      {"Region,24,R,L,S,1-1-1,300,CM", {2, 2, 2, 24, 0, 0, 24, 0}},
      {"Host,2410,H,L,S,1-1-1,300,CM", {3, 3, 2, 24, 2410, 0, 2410, 0}},
      {"Hub,100,H,L,S,1-1-1,300,CM", {4, 4, 2, 24, 2410, 100, 2410, 100}},
      {",5,N,L,S,1-1-1,300,CM", {4, 5, 2, 24, 2410, 100, 2410, 5}},
      {"Pvt,6,N,L,S,1-1-1,300,CM", {4, 8, 2, 24, 2410, 100, 2410, 6}},
      {"Hold,7,N,L,S,1-1-1,300,CM", {4, 6, 2, 24, 2410, 100, 2410, 7}},
      {"Down,8,N,L,S,1-1-1,300,CM", {4, 7, 2, 24, 2410, 100, 2410, 8}},
      {"Point,1,N,L,S,1-1-1,300,CM", {4, 9, 2, 24, 2410, 100, 2410, 1}},
      {"Host,12abc,H,L,S,1-1-1,300,CM", {3, 3, 2, 24, 12, 0, 12, 0}},
      {",-3,N,L,S,1-1-1,300,CM", {3, 5, 2, 24, 12, 0, 12, -3}},
      {"Zone,3,Z,L,S,1-1-1,300,CM", {1, 1, 3, 0, 0, 0, 3, 0}},
  };
  TestFiles t;
  const Settings s = defaultsettings();
  NodelistEntry e;
  for (const Step& step : steps) {
    parseline(step.line, s, e, t.findings);
    const EntryPosition& got = e.position;
    EXPECT_EQ(std::vector<int>(
                  {codeof(got.level), codeof(got.keyword), got.zone, got.region, got.host, got.hub, got.net, got.node}),
              step.expected)
        << step.line;
  }
}

TEST(ParseEntry, IllegalKeywordOrNumberIsFatal) {
  struct Case {
    const char* line;
    bool casesensitive;
    const char* message;
    const char* text;  // the field, shown in parentheses and logged
  } cases[] = {
      {"HUB,100,N,L,S,1-1-1,300,CM", true, "Entry has illegal keyword", "HUB"},
      {"Boss,1,N,L,S,1-1-1,300,CM", false, "Entry has illegal keyword", "boss"},
      {" ,1,N,L,S,1-1-1,300,CM", false, "Entry has illegal keyword", " "},
      {"Host,abc,N,L,S,1-1-1,300,CM", false, "Entry has illegal number", "abc"},
      {"Host,0,N,L,S,1-1-1,300,CM", false, "Entry has illegal number", "0"},
      // Beyond 32 bits: as written, never the clamped 2147483647.
      {"Zone,4294967299,N,L,S,1-1-1,300,CM", false, "Entry has illegal number", "4294967299"},
      {"Zone,2147483648,N,L,S,1-1-1,300,CM", false, "Entry has illegal number", "2147483648"},
      {",-2147483649,N,L,S,1-1-1,300,CM", false, "Entry has illegal number", "-2147483649"},
      // The keyword is decoded first.
      {"Bad,0,N,L,S,1-1-1,300,CM", false, "Entry has illegal keyword", "bad"},
      // Keyword names are whole words, never prefixes.
      {"Hubx,1,N,L,S,1-1-1,300,CM", false, "Entry has illegal keyword", "hubx"},
      {"Zonealpha,1,N,L,S,1-1-1,300,CM", false, "Entry has illegal keyword", "zonealpha"},
  };
  for (const Case& c : cases) {
    Settings s = defaultsettings();
    s.checkcasesensitive = c.casesensitive;
    const Parsed p = parse({c.line}, s);
    ASSERT_TRUE(p.fatal) << c.line;
    EXPECT_EQ(p.fatal->message, c.message) << c.line;
    EXPECT_EQ(p.fatal->text, c.text) << c.line;
    EXPECT_EQ(p.fatal->form, ConsoleForm::messagewithtext) << c.line;
  }
  Settings s = defaultsettings();
  EXPECT_EQ(parse({"HUB,100,N,L,S,1-1-1,300,CM"}, s).entry.position.keyword, Keyword::hub);
}

TEST(ParseEntry, TooFewFieldsAreCompletedAndReported) {
  Settings s = defaultsettings();
  s.reportnoflags = true;
  const Parsed p = parse({"Host,240,N,L,S,1-1-1"}, s);
  ASSERT_FALSE(p.fatal);
  EXPECT_EQ(p.findings, 2);
  EXPECT_EQ(p.records,
            (std::vector<std::string>{"0:0:240:0:240/0/3 Too less fields ", "0:0:240:0:240/0/3 No flags. "}));
  EXPECT_EQ(p.entry.baudfield, "");
  EXPECT_EQ(p.entry.phonefield, "1-1-1");
  EXPECT_FALSE(p.entry.hasallfields);  // the commas are the parser's

  // More than seven commas: every further comma separates one more flag.
  const Parsed many = parse({",1,N,L,S,1-1-1,300,CM,,XA,"}, defaultsettings());
  EXPECT_EQ(texts(many.entry.normalflags), (std::vector<std::string>{"cm", "", "xa", ""}));
  EXPECT_TRUE(many.entry.hasallfields);
}

TEST(ParseEntry, FewerFieldsSettingReadsMissingFieldsAsEmpty) {
  Settings s = defaultsettings();
  s.numberfields = 3;
  const Parsed p = parse({",1,N"}, s);
  ASSERT_FALSE(p.fatal);
  EXPECT_EQ(p.findings, 0);
  EXPECT_EQ(p.entry.nodefield, "n");
  EXPECT_EQ(p.entry.sysopfield, "");
  EXPECT_EQ(p.entry.baudfield, "");
  EXPECT_TRUE(p.entry.normalflags.empty());
}

TEST(ParseEntry, TFlag) {
  struct Case {
    const char* flags;
    const char* tflag;
  } cases[] = {
      {"CM,XA,TAB,U,ENC", "TAB"}, {"XA,T1,TCP", ""},     {"XA,tyz", "tyz"}, {"XA,TyZ", "TyZ"},
      {"U,TAB", "TAB"},           {"XA,TABC", ""},       {"XA,TA", ""},     {"TAB", "TAB"},
      {"XA,Tab,tcd", "Tab"},      {"XA,tab,TCD", "TCD"},
  };
  for (const Case& c : cases) {
    const Parsed p = parse({std::string(",1,N,L,S,1-1-1,300,") + c.flags}, defaultsettings());
    EXPECT_EQ(p.entry.tflag, c.tflag) << c.flags;
  }
  // A T in the fields before the flags is not a T flag.
  EXPECT_EQ(parse({",1,N,L,S,1-1-1,TAB,XA"}, defaultsettings()).entry.tflag, "");
}

TEST(ParseEntry, UserFlagsAndSwitches) {
  struct Case {
    const char* flags;
    bool strip;
    std::vector<std::string> normal;
    std::vector<std::string> user;
    bool ucommainserted;
    bool hasnc;
  } cases[] = {
      {"U,NC", false, {}, {"u", "nc"}, false, true},
      {"XA,UNC,XYZ", false, {"xa"}, {"unc", "xyz"}, false, true},
      {"XA,UENC,UNEC", false, {"xa"}, {"uenc", "unec"}, false, false},
      {"XA,UENC,UNEC", true, {"xa"}, {"u", "enc", "nec"}, true, false},
      {"XA,U,ENC,U,XYZ", true, {"xa"}, {"u", "enc", "xyz"}, false, false},
      {"XA,U,ENC,", true, {"xa"}, {"u", "enc"}, false, false},
      {"XA,UNC,XYZ", true, {"xa"}, {"u", "nc", "xyz"}, true, true},
      {"CM,XA", false, {"cm", "xa"}, {}, false, false},
  };
  for (const Case& c : cases) {
    Settings s = defaultsettings();
    s.stripuserflags = c.strip;
    const Parsed p = parse({std::string(",1,N,L,S,1-1-1,300,") + c.flags}, s);
    EXPECT_EQ(texts(p.entry.normalflags), c.normal) << c.flags;
    EXPECT_EQ(texts(p.entry.userflags), c.user) << c.flags;
    EXPECT_EQ(p.entry.ucommainserted, c.ucommainserted) << c.flags;
    EXPECT_EQ(p.entry.userflagsstripped, c.strip && !c.user.empty()) << c.flags;
    EXPECT_EQ(p.entry.hasnc, c.hasnc) << c.flags;
  }
}

TEST(ParseEntry, CaseSensitiveModeKeepsTheLine) {
  Settings s = defaultsettings();
  s.checkcasesensitive = true;
  const Parsed p = parse({",1,Node,Loc,Sys,1-1-1,300,CM,XA,u,NC"}, s);
  EXPECT_EQ(p.entry.nodefield, "Node");
  // A small u does not open the user flags when case counts.
  EXPECT_EQ(texts(p.entry.normalflags), (std::vector<std::string>{"CM", "XA", "u", "NC"}));
  EXPECT_TRUE(p.entry.userflags.empty());
}

TEST(ParseEntry, FlagEdits) {
  Settings s = defaultsettings();
  s.cutinternetflags = true;
  const std::string line = ",1,N,L,S,1-1-1,300,XA,IBN:24554,ITN:60177";
  const Parsed cut = parse({line}, s);
  EXPECT_EQ(texts(cut.entry.normalflags), (std::vector<std::string>{"xa", "ibn", "itn"}));
  EXPECT_EQ(cut.entry.length, line.size() - 12);

  // "@" is looked for before the cut removes it.
  EXPECT_EQ(parse({",1,N,L,S,1-1-1,300,XA,IEM:a@b.example"}, s).entry.hasat, true);

  Settings split = defaultsettings();
  split.splitmailperiodflags = true;
  EXPECT_EQ(texts(parse({",1,N,L,S,1-1-1,300,#02#09,!08!10,CM"}, split).entry.normalflags),
            (std::vector<std::string>{"#02", "#09", "!08", "!10", "cm"}));
}

TEST(FlagEdits, OnAFlagText) {
  struct Case {
    const char* in;
    void (*edit)(std::string&, std::size_t);
    const char* out;
  } cases[] = {
      {"IBN:24554,ITN:60177", cutinternetflags, "IBN,ITN"},
      {"INA:[2001:db8::1],IBN", cutinternetflags, "INA,IBN"},
      {"#02#09", splitmailperiodflags, "#02,#09"},
      {"!08!10#01", splitmailperiodflags, "!08,!10,#01"},
      {"#02", splitmailperiodflags, "#02"},
      {"#02,#09", splitmailperiodflags, "#02,#09"},
  };
  for (const Case& c : cases) {
    std::string text = c.in;
    c.edit(text, 0);
    EXPECT_EQ(text, c.out) << c.in;
  }
  std::string user = "UENC,UNEC";
  EXPECT_TRUE(stripuserflags(user, 0));
  EXPECT_EQ(user, "U,ENC,NEC");
  user = "U,ENC,U,XYZ";
  EXPECT_FALSE(stripuserflags(user, 0));
  EXPECT_EQ(user, "U,ENC,XYZ");
}

// The edits made one insert or erase at a time, as the split and the
// strip were first written: the one-pass edits must give the same texts.
namespace oneatatime {

void split(std::string& text, std::size_t from, char mark) {
  for (std::size_t i = from; i < text.size(); ++i) {
    if (text[i] != mark) continue;
    if (i + 3 < text.size() && text[i + 3] != ',') {
      text.insert(i + 3, 1, ',');
      i += 3;
    }
  }
}

void splitmailperiodflags(std::string& text, std::size_t from) {
  split(text, from, '!');
  split(text, from, '#');
}

bool isu(char c) { return c == 'U' || c == 'u'; }

bool stripuserflags(std::string& text, std::size_t from) {
  bool inserted = false;
  if (from + 1 < text.size() && text[from + 1] != ',') {
    text.insert(from + 1, 1, ',');
    inserted = true;
  }
  for (std::size_t i = from + 2; i < text.size(); ++i) {
    if (text[i] != ',') continue;
    while (i + 1 < text.size() && isu(text[i + 1])) {
      text.erase(i + 1, 1);
      if (i + 1 < text.size() && text[i + 1] == ',') text.erase(i + 1, 1);
    }
  }
  if (text.size() > from && text.back() == ',') text.pop_back();
  return inserted;
}

void cutinternetflags(std::string& text, std::size_t from) {
  std::size_t colon = text.find(':', from);
  while (colon != std::string::npos) {
    const std::size_t comma = text.find(',', colon);
    text.erase(colon, comma == std::string::npos ? std::string::npos : comma - colon);
    colon = text.find(':', colon);
  }
}

}  // namespace oneatatime

TEST(FlagEdits, EdgeCases) {
  struct Case {
    const char* in;
    std::size_t from;
    const char* out;
  };
  const Case splits[] = {
      {"", 0, ""},
      {"#", 0, "#"},
      {"#0", 0, "#0"},
      {"#02#", 0, "#02,#"},
      {"#02#0", 0, "#02,#0"},
      {"#02#09,", 0, "#02,#09,"},
      {"#02#09#", 0, "#02,#09,#"},
      {"#02#09!08", 0, "#02,#09,!08"},
      {"!08#02!10", 0, "!08,#02,!10"},
      // The two characters after a mark that got its comma are not marks.
      {"##0#0#", 0, "##0,#0#"},
      {"#!#!#!", 0, "#!#,!,#!"},
      {"CM,#02#09#10#11", 3, "CM,#02,#09,#10,#11"},
      // Marks before the offset are left alone.
      {"#02#09", 1, "#02#09"},
      {"#02#09#10", 1, "#02#09,#10"},
  };
  for (const Case& c : splits) {
    std::string text = c.in;
    splitmailperiodflags(text, c.from);
    EXPECT_EQ(text, c.out) << "split " << c.in << " from " << c.from;
  }

  struct UserCase {
    const char* in;
    std::size_t from;
    const char* out;
    bool inserted;
  };
  const UserCase users[] = {
      {"", 0, "", false},
      {"U", 0, "U", false},
      {"U,", 0, "U", false},
      {"UENC", 0, "U,ENC", true},
      {"UUENC", 0, "U,UENC", true},
      // Repeated prefixes after a comma all go.
      {"U,ENC,UUUNEC", 0, "U,ENC,NEC", false},
      {"U,ENC,uUnec", 0, "U,ENC,nec", false},
      // A lone U goes with its comma, also several in a row and at the end.
      {"U,ENC,U,XYZ", 0, "U,ENC,XYZ", false},
      {"U,ENC,U,U,u,XYZ", 0, "U,ENC,XYZ", false},
      {"U,ENC,U", 0, "U,ENC", false},
      {"U,ENC,U,", 0, "U,ENC", false},
      {"UENC,U", 0, "U,ENC", true},
      // An empty flag stays; the U after it goes.
      {"U,ENC,,UX", 0, "U,ENC,,X", false},
      {"U,ENC,,", 0, "U,ENC,", false},
      // The flag right after the leading U keeps its prefix.
      {"U,UENC", 0, "U,UENC", false},
      {"XA,UENC,UNEC", 3, "XA,U,ENC,NEC", true},
      {"XA,U", 3, "XA,U", false},
  };
  for (const UserCase& c : users) {
    std::string text = c.in;
    EXPECT_EQ(stripuserflags(text, c.from), c.inserted) << "strip " << c.in;
    EXPECT_EQ(text, c.out) << "strip " << c.in << " from " << c.from;
  }

  const Case cuts[] = {
      {"", 0, ""},        {":", 0, ""},
      {"IBN:", 0, "IBN"}, {"IBN:1:2,ITN", 0, "IBN,ITN"},
      {",:x,", 0, ",,"},  {"X:1,IBN:2", 4, "X:1,IBN"},
  };
  for (const Case& c : cuts) {
    std::string text = c.in;
    cutinternetflags(text, c.from);
    EXPECT_EQ(text, c.out) << "cut " << c.in << " from " << c.from;
  }
}

// Every text of up to six characters over small alphabets, and longer
// random ones, at every offset: the same text (and the same answer) as the
// edits made one insert or erase at a time.
TEST(FlagEdits, AgreeWithTheEditsMadeOneAtATime) {
  struct Edit {
    const char* name;
    std::string_view alphabet;
    std::function<bool(std::string&, std::size_t)> edit;
    std::function<bool(std::string&, std::size_t)> reference;
  };
  const auto voided = [](void (*f)(std::string&, std::size_t)) {
    return [f](std::string& text, std::size_t from) {
      f(text, from);
      return false;
    };
  };
  const Edit edits[] = {
      {"split", "#!,0x", voided(splitmailperiodflags), voided(oneatatime::splitmailperiodflags)},
      {"strip", "Uu,Ex", stripuserflags, oneatatime::stripuserflags},
      {"cut", ":,1x", voided(cutinternetflags), voided(oneatatime::cutinternetflags)},
  };
  const auto compare = [](const Edit& e, const std::string& in) {
    for (std::size_t from = 0; from <= in.size(); ++from) {
      std::string text = in;
      std::string expected = in;
      const bool answer = e.edit(text, from);
      const bool expectedanswer = e.reference(expected, from);
      if (text != expected || answer != expectedanswer) {
        ADD_FAILURE() << e.name << " \"" << in << "\" from " << from << ": \"" << text << "\", expected \"" << expected
                      << "\"";
        return false;
      }
    }
    return true;
  };
  std::mt19937 random(14);
  for (const Edit& e : edits) {
    std::string text;
    // Counts through the texts as numbers in the alphabet's base.
    std::vector<std::size_t> digits;
    bool same = true;
    while (same && digits.size() <= 6) {
      text.clear();
      for (const std::size_t d : digits) text += e.alphabet[d];
      same = compare(e, text);
      std::size_t at = 0;
      while (at < digits.size() && ++digits[at] == e.alphabet.size()) digits[at++] = 0;
      if (at == digits.size()) digits.push_back(0);
    }
    for (int n = 0; same && n < 2000; ++n) {
      text.assign(std::uniform_int_distribution<std::size_t>(8, 60)(random), ' ');
      for (char& c : text) c = e.alphabet[std::uniform_int_distribution<std::size_t>(0, e.alphabet.size() - 1)(random)];
      same = compare(e, text);
    }
  }
}

// Lines of many repeats come out whole, however the edits shorten or
// lengthen them.
TEST(ParseEntry, FlagEditsOnLongRepeats) {
  Settings s = defaultsettings();
  s.stripuserflags = true;
  s.splitmailperiodflags = true;
  std::string repeats;
  for (int i = 0; i < 10000; ++i) repeats += ",U";
  Parsed p = parse({",1,N,L,S,1-1-1,300,XA,UENC" + repeats + ",NEC" + repeats}, s);
  EXPECT_EQ(texts(p.entry.userflags), (std::vector<std::string>{"u", "enc", "nec"}));
  EXPECT_EQ(p.entry.length, std::string(",1,n,l,s,1-1-1,300,xa,u,enc,nec").size());

  repeats.clear();
  for (int i = 0; i < 10000; ++i) repeats += "#02";
  p = parse({",1,N,L,S,1-1-1,300," + repeats}, s);
  EXPECT_EQ(p.entry.normalflags.size(), 10000u);
  EXPECT_EQ(p.entry.normalflags.back(), "#02");
  EXPECT_EQ(p.entry.length, std::string(",1,N,L,S,1-1-1,300,").size() + 4 * 10000 - 1);
}

TEST(ParseEntry, HostSysopFollowsHostZoneAndRegionLines) {
  Settings s = defaultsettings();
  s.checkncflag = true;
  TestFiles t;
  NodelistEntry e;
  parseline("Host,240,N,L,Host_Sysop,1-1-1,300,CM", s, e, t.findings);
  EXPECT_EQ(e.hostsysop, "host_sysop");
  // A Host line without flags still sets the host of its net.
  parseline("Host,241,N,L,Other_Host,1-1-1,300", s, e, t.findings);
  EXPECT_EQ(e.hostsysop, "other_host");
  parseline(",1,N,L,Someone,1-1-1,300,CM", s, e, t.findings);
  EXPECT_EQ(e.hostsysop, "other_host");
  parseline("Region,24,N,L,Reg,1-1-1,300", s, e, t.findings);
  EXPECT_EQ(e.hostsysop, "");
}

TEST(ParseEntry, LongLinesAreParsedWhole) {
  std::string flags;
  for (int i = 0; i < 1000; ++i) flags += ",F" + std::to_string(i);
  const Parsed p = parse({",1,N,L,S,1-1-1,300" + flags}, defaultsettings());
  ASSERT_EQ(p.entry.normalflags.size(), 1000u);
  EXPECT_EQ(p.entry.normalflags[999], "f999");
}

// The position the parser leaves in each kind of entry, as its record shows it.
TEST(Parser, PositionOfEveryKindOfEntry) {
  struct Case {
    const char* line;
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
  NodelistEntry e;
  std::vector<std::string> expected;
  for (const Case& c : cases) {
    parseline(c.line, s, e, t.findings);
    writeerror(t.findings, e.position, "Empty phone field.", "");
    expected.push_back(c.record);
  }
  EXPECT_EQ(t.resultlines(), expected);
}
