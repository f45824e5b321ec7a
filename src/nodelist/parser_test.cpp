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

// The outcome of one parse call. After a fatal error the entry shows how far the parser got, and
// fatal holds the error for the test to inspect.
struct Parsed {
  std::optional<FatalError> fatal;  // what ended the parse, if anything did
  NodelistEntry entry;
  std::int64_t findings = 0;
  std::vector<std::string> records;
};

// Parses the lines in turn with one entry, as the main loop does.
Parsed parse(const std::vector<std::string>& lines, const Settings& s) {
  // Fresh files for each call, so the count and the records belong to these lines alone; both are
  // copied out below before the files go out of scope.
  TestFiles t;
  Parsed p{};
  for (const auto& line : lines) {
    try {
      parseline(line, s, p.entry, t.findings);
    } catch (const FatalError& failure) {
      p.fatal = failure;
      // A fatal error ends the run, so the lines after it are not parsed.
      break;
    }
  }
  p.findings = t.findings.count;
  p.records = t.resultlines();
  return p;
}

// Copies the views into strings for comparison with the expected lists. The iterator pair is
// needed because a string_view does not convert to a string implicitly.
std::vector<std::string> texts(const std::vector<std::string_view>& views) { return {views.begin(), views.end()}; }

}  // namespace

TEST(ParseEntry, SplitsFieldsAndFlags) {
  const Parsed p =
      parse({"Hub,100,Some_BBS,Some_Town,Sysop_Name,49-30-000000,9600,CM,XA,TAB,U,ENC"}, defaultsettings());
  // Stops here on a fatal error, since the checks below would then read fields that were never
  // filled.
  ASSERT_FALSE(p.fatal);
  const NodelistEntry& e = p.entry;
  EXPECT_EQ(e.position.keyword, Keyword::hub);
  // The default settings ignore case, so the line was lower-cased before the fields were taken.
  EXPECT_EQ(e.nodefield, "some_bbs");
  EXPECT_EQ(e.locationfield, "some_town");
  EXPECT_EQ(e.sysopfield, "sysop_name");
  EXPECT_EQ(e.phonefield, "49-30-000000");
  EXPECT_EQ(e.baudfield, "9600");
  EXPECT_EQ(e.tflag, "TAB");  // keeps the nodelist's case
  // The T flag is recorded in addition: it stays among the normal flags, in lower case like the
  // rest of the line.
  EXPECT_EQ(texts(e.normalflags), (std::vector<std::string>{"cm", "xa", "tab"}));
  // The U that opens the user flags is kept as a flag of its own.
  EXPECT_EQ(texts(e.userflags), (std::vector<std::string>{"u", "enc"}));
  // The separators became NULs in the one line buffer.
  EXPECT_EQ(e.line.size(), e.length);
  EXPECT_EQ(e.line.find(','), std::string::npos);
  EXPECT_TRUE(p.records.empty());
}

// Each step depends on the ones before it, so the order of the table matters: the node line ",7"
// comes before any Region and therefore takes net 2 from its zone, while ",5" after the Hub keeps
// hub 100 and net 2410. Lines that are not Zone, Region, Host or Hub leave the level as it was.
// "12abc" reads as 12, -3 is accepted, and the last Zone clears everything below it.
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
  // One entry for all the steps, because the position is carried inside it.
  NodelistEntry e;
  for (const Step& step : steps) {
    parseline(step.line, s, e, t.findings);
    const EntryPosition& got = e.position;
    // The codes are compared as plain integers, so a failure prints the whole position at once.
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
  // This line has only five commas, so both findings come from it. The first record already shows
  // net 240, because the report waits until the number is decoded. The second follows because the
  // padding adds commas but no flag text.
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
  // Three fields need two commas, which ",1,N" has, so nothing is padded and nothing reported. The
  // third field runs to the end of the line and the later ones keep their empty views.
  s.numberfields = 3;
  const Parsed p = parse({",1,N"}, s);
  ASSERT_FALSE(p.fatal);
  EXPECT_EQ(p.findings, 0);
  EXPECT_EQ(p.entry.nodefield, "n");
  EXPECT_EQ(p.entry.sysopfield, "");
  EXPECT_EQ(p.entry.baudfield, "");
  EXPECT_TRUE(p.entry.normalflags.empty());
}

// The search runs over normal and user flags alike, hence "U,TAB" gives "TAB". In "XA,T1,TCP" the
// first T flag is too short and ends the search, although "TCP" would fit. "XA,tab,TCD" shows that
// a capital T wins over a small one standing before it.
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

// The same flags appear with and without the strip: "XA,UENC,UNEC" stays as it is when strip is
// off and becomes u, enc, nec when it is on. ucommainserted is true only where the leading U had
// to be parted from its flag, so "U,ENC" leaves it false.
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
    // The setting alone is not enough: a line without user flags is not marked as stripped.
    EXPECT_EQ(p.entry.userflagsstripped, c.strip && !c.user.empty()) << c.flags;
    // Whole flags are compared, so "unec" does not count as NC.
    EXPECT_EQ(p.entry.hasnc, c.hasnc) << c.flags;
  }
}

TEST(ParseEntry, CaseSensitiveModeKeepsTheLine) {
  Settings s = defaultsettings();
  s.checkcasesensitive = true;
  // Since the small u opens nothing here, the NC after it lands among the normal flags too.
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
  // The cut takes ":24554" and ":60177", six characters each, and length must be the size after
  // the edit.
  EXPECT_EQ(cut.entry.length, line.size() - 12);

  // "@" is looked for before the cut removes it.
  EXPECT_EQ(parse({",1,N,L,S,1-1-1,300,XA,IEM:a@b.example"}, s).entry.hasat, true);

  Settings split = defaultsettings();
  split.splitmailperiodflags = true;
  // Only marks with more text behind their two characters get a comma; the commas already in the
  // text are not doubled.
  EXPECT_EQ(texts(parse({",1,N,L,S,1-1-1,300,#02#09,!08!10,CM"}, split).entry.normalflags),
            (std::vector<std::string>{"#02", "#09", "!08", "!10", "cm"}));
}

// The parser tells once whether the phone is a placeholder, as
// isphoneplaceholder does, also when a flag edit moved the line; an entry
// whose phone field is another text than the one it told of is looked up.
TEST(Parser, TellsWhetherThePhoneIsAPlaceholder) {
  // As the reader keeps them without checkcasesensitive: lower-cased, as
  // the line is.
  Settings listed = defaultsettings();
  listed.phoneplaceholders.add("-unpublished-");
  listed.phoneplaceholders.add("000-*");
  Settings none = defaultsettings();
  const struct {
    const char* line;
    const Settings* settings;
    bool placeholder;
  } cases[] = {
      {",1,N,L,S,-Unpublished-,300,CM", &none, true},
      {",1,N,L,S,1-2-3,300,CM", &none, false},
      {",1,N,L,S,000-1-2,300,CM", &none, false},
      {",1,N,L,S,000-1-2,300,CM", &listed, true},
      {",1,N,L,S,-Unpublished-,300,#02#09,U,UENC", &listed, true},
      {",1,N,L,S,49-1,300,#02#09,UENC", &listed, false},
      {",1,N,L,S,,300,CM", &listed, false},
  };
  for (const auto& c : cases) {
    for (const bool asked : {true, false}) {
      Settings s = *c.settings;
      s.checkphonesubfields = s.checkphoneascii = s.checkphoneversusnet = asked;
      s.splitmailperiodflags = s.stripuserflags = true;
      const Parsed p = parse({c.line}, s);
      ASSERT_FALSE(p.fatal) << c.line;
      EXPECT_EQ(phoneisplaceholder(p.entry, s), c.placeholder) << c.line << " asked " << asked;
      EXPECT_EQ(isphoneplaceholder(p.entry.phonefield, s), c.placeholder) << c.line;
    }
  }
  NodelistEntry made;
  made.phonefield = "-unpublished-";
  EXPECT_TRUE(phoneisplaceholder(made, none));
  made.phonefield = "49-1";
  EXPECT_FALSE(phoneisplaceholder(made, none));
}

TEST(FlagEdits, OnAFlagText) {
  struct Case {
    const char* in;
    void (*edit)(std::string&, std::size_t);
    const char* out;
  };
  const auto split = [](std::string& text, std::size_t from) { splitmailperiodflags(text, from); };
  const Case cases[] = {
      {"IBN:24554,ITN:60177", cutinternetflags, "IBN,ITN"},
      {"INA:[2001:db8::1],IBN", cutinternetflags, "INA,IBN"},
      {"#02#09", split, "#02,#09"},
      {"!08!10#01", split, "!08,!10,#01"},
      {"#02", split, "#02"},
      {"#02,#09", split, "#02,#09"},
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

// The split tells whether it put a comma in, so that the parser takes
// the flags' commas again only then.
TEST(FlagEdits, SplitSaysWhetherItChangedTheText) {
  const struct {
    const char* in;
    std::size_t from;
    bool changed;
  } cases[] = {
      {"#02#09", 0, true},   {"!08!10#01", 0, true}, {"cm,!0812", 0, true}, {"#02", 0, false},
      {"#02,#09", 0, false}, {"", 0, false},         {"#0", 0, false},      {"#02#09", 3, false},
  };
  for (const auto& c : cases) {
    std::string text = c.in;
    EXPECT_EQ(splitmailperiodflags(text, c.from), c.changed) << c.in << " from " << c.from;
    EXPECT_EQ(text != c.in, c.changed) << c.in;
  }
}

// The edits made one insert or erase at a time, as the split and the
// strip were first written: the one-pass edits must give the same texts.
namespace oneatatime {

// Puts a comma behind a mark and its two characters when more text follows directly. In "#02#09"
// the mark at 0 finds '#' at 3, so the text becomes "#02,#09"; i moves to the new comma and the
// loop goes on at 4, where the second mark has no fourth character and stays as it is.
void split(std::string& text, std::size_t from, char mark) {
  for (std::size_t i = from; i < text.size(); ++i) {
    if (text[i] != mark) continue;
    if (i + 3 < text.size() && text[i + 3] != ',') {
      text.insert(i + 3, 1, ',');
      i += 3;
    }
  }
}

// The order of the passes counts, since the second one sees the commas of the first: "#!#!#!"
// becomes "#!#!,#!" and then "#!#,!,#!". With '#' first it would end as "#!#,,!#!".
void splitmailperiodflags(std::string& text, std::size_t from) {
  split(text, from, '!');
  split(text, from, '#');
}

bool isu(char c) { return c == 'U' || c == 'u'; }

bool stripuserflags(std::string& text, std::size_t from) {
  bool inserted = false;
  // Parts the leading U from a flag joined to it: "UENC" becomes "U,ENC". A U with a comma or
  // nothing after it is left alone.
  if (from + 1 < text.size() && text[from + 1] != ',') {
    text.insert(from + 1, 1, ',');
    inserted = true;
  }
  // Starting at from + 2 skips the comma right after the leading U, so the flag behind it keeps
  // its own prefix: "U,UENC" does not change.
  for (std::size_t i = from + 2; i < text.size(); ++i) {
    if (text[i] != ',') continue;
    // Loops because another U may move up to the same place. A U followed by a comma was a whole
    // flag and takes that comma with it: in "U,ENC,U,XYZ" the U at 6 goes, then the comma now at
    // 6, leaving "U,ENC,XYZ".
    while (i + 1 < text.size() && isu(text[i + 1])) {
      text.erase(i + 1, 1);
      if (i + 1 < text.size() && text[i + 1] == ',') text.erase(i + 1, 1);
    }
  }
  // Drops a single comma at the end, so "U,ENC,," keeps one of its two.
  if (text.size() > from && text.back() == ',') text.pop_back();
  return inserted;
}

void cutinternetflags(std::string& text, std::size_t from) {
  std::size_t colon = text.find(':', from);
  while (colon != std::string::npos) {
    const std::size_t comma = text.find(',', colon);
    // Erases from the colon up to the next comma, or to the end when there is none. "IBN:1:2,ITN"
    // loses the four characters from 3 to 6, and the search goes on at 3, where the comma now
    // stands.
    text.erase(colon, comma == std::string::npos ? std::string::npos : comma - colon);
    colon = text.find(':', colon);
  }
}

// Commas at every place of lines of every length around the sixteen- and
// eight-byte blocks of the comma scan, and after the flag edits move text:
// the flags are the flag text cut at its commas.
TEST(ParseEntry, CommasAtEveryPlaceOfEveryLength) {
  const std::string head = ",1,N,L,S,1-1-1,300,";
  const Settings plain = defaultsettings();
  Settings split = defaultsettings();
  split.splitmailperiodflags = true;
  TestFiles t;
  NodelistEntry e;
  const auto flagsof = [&](const std::string& line, const Settings& s) {
    parseline(line, s, e, t.findings);
    return texts(e.normalflags);
  };
  for (std::size_t length = 1; length <= 48; ++length) {
    for (std::size_t pattern = 0; pattern < 64; ++pattern) {
      std::string flags(length, 'x');
      // Commas at the places the pattern's bits name, spread over the text.
      for (std::size_t bit = 0; bit < 6; ++bit) {
        if (((pattern >> bit) & 1) != 0) flags[(bit * 7 + pattern) % length] = ',';
      }
      std::vector<std::string> expected;
      std::size_t start = 0;
      for (std::size_t comma = flags.find(','); comma != std::string::npos; comma = flags.find(',', start)) {
        expected.push_back(flags.substr(start, comma - start));
        start = comma + 1;
      }
      expected.push_back(flags.substr(start));
      EXPECT_EQ(flagsof(head + flags, plain), expected) << flags;
      // "#" splits nothing here (no two characters follow it), but the
      // flags are found again after the edit.
      expected.emplace_back("#1");
      EXPECT_EQ(flagsof(head + flags + ",#1", split), expected) << flags;
    }
  }
}

// An "@" or ":" at every place of flag texts of every length around the
// sixteen-byte blocks of the scan for them.
TEST(ParseEntry, MarksAtEveryPlaceOfEveryLength) {
  const std::string head = ",1,N,L,S,1-1-1,300,";
  Settings cut = defaultsettings();
  cut.cutinternetflags = true;
  TestFiles t;
  NodelistEntry e;
  for (std::size_t length = 1; length <= 40; ++length) {
    parseline(head + std::string(length, 'x'), cut, e, t.findings);
    EXPECT_FALSE(e.hasat) << length;
    EXPECT_EQ(e.normalflags.size(), 1u);
    EXPECT_EQ(e.normalflags[0].size(), length);
    for (std::size_t at = 0; at < length; ++at) {
      std::string flags(length, 'x');
      flags[at] = '@';
      parseline(head + flags, cut, e, t.findings);
      EXPECT_TRUE(e.hasat) << flags;
      flags[at] = ':';
      parseline(head + flags, cut, e, t.findings);
      EXPECT_EQ(texts(e.normalflags), std::vector<std::string>{flags.substr(0, at)}) << flags;
    }
  }
}

}  // namespace oneatatime

// A line that ends in a comma has an empty last flag, past the last sixteen
// bytes its neighbours' keys are read from.
TEST(ParseEntry, EmptyFlagBehindTheLastComma) {
  for (const std::string line : {",1,N,L,S,1-1,300,CM,", ",1,Some_BBS,Some_Town,Sysop_Name,49-30-000000,9600,CM,XA,"}) {
    SCOPED_TRACE(line);
    Settings s = defaultsettings();
    s.otherflags.add("cm");
    indexflaglists(s);  // the flags are looked up in the table
    const Parsed p = parse({line}, s);
    ASSERT_FALSE(p.fatal);
    ASSERT_FALSE(p.entry.normalflags.empty());
    EXPECT_EQ(p.entry.normalflags.back(), "");
    EXPECT_EQ(p.entry.normalflags.front(), "cm");
  }
}
