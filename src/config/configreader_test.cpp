/*
 * Tests the configuration reader by writing small configuration texts to a file, running the
 * reader on it and comparing the Settings and log lines that come out. Most tests go through
 * load(), which gives back the settings and the bare log messages; the expectations are then
 * tables of rows looped over in one test, each row named by SCOPED_TRACE. switcheson() and
 * allmissing turn a whole result into one list, so that a switch or a notice too many fails as
 * surely as one too few. The last tests call findsection, splitkeyvalue, addlistitems and
 * isphoneplaceholder directly.
 */
#include "config/configreader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "testsupport/programdir.h"
#include "testsupport/workfiles.h"

namespace {

using Strings = std::vector<std::string>;
using Switch = bool Settings::*;

// What one run of the reader leaves behind, held by value so that tests can go on using it after
// the files of load() are gone.
struct Loaded {
  Settings settings;
  Strings messages;  // of the log lines, in order
};

// Runs the reader on text as Zorvane.cfg, from zeroed Settings as the main
// run passes them.
Loaded load(const std::string& text) {
  // The text goes through a real file and TextReader, so line ends, a Ctrl-Z and a last line
  // without an end are handled as in a run, which a string passed in directly would not show.
  TestFiles t;
  t.writefile("Zorvane.cfg", text);
  TextReader config;
  // EXPECT and not ASSERT: gtest's ASSERT macros return without a value, which a function
  // returning Loaded does not allow.
  EXPECT_TRUE(config.open(t.dir() + "Zorvane.cfg"));
  Loaded r;
  // No check record is passed, so these tests see the plain reading; by the reader's contract the
  // log is the same with one.
  readconfiguration(config, r.settings, t.log);
  for (const std::string& line : t.loglines()) {
    // "*  DD.MM.YYYY HH:MM:SS message " with an empty detail text.
    EXPECT_EQ(line.substr(0, 3), "*  ") << line;
    // Mark and stamp take 23 characters (3 for "*  ", 10 for the date, 1 blank, 8 for the time, 1
    // blank), and the blank before the empty detail text makes 24, the length of a line with an
    // empty message.
    EXPECT_GE(line.size(), 24u) << line;
    // Without this a shorter line would make size() - 24 wrap round, and below 23 characters
    // substr would throw and hide the failure just noted.
    if (line.size() < 24) continue;
    EXPECT_EQ(line.back(), ' ') << line;
    // Cuts the 23 characters in front and the one blank behind: a line of 48 characters gives a
    // message of 24.
    r.messages.push_back(line.substr(23, line.size() - 24));
  }
  return r;
}

// Compares whole messages, so the wording and case of a notice are tested too; a part of a message
// does not count as logged.
bool logged(const Loaded& r, const std::string& message) {
  for (const std::string& m : r.messages) {
    if (m == message) return true;
  }
  return false;
}

// The notices of a file without sections, in the order the reader looks for them: [general],
// [checks], the nine lists, [rules]. [phone placeholders] and [accepted] are silent and so have no
// entry. RulesSection edits this list by position, so a new notice must go in at its place in the
// reading order.
const Strings allmissing = {
    "[General] not configured. Using Defaults.",
    "[Checks] not configured.",
    "[Baud Rates] not configured.",
    "[modem flags] not configured.",
    "[modem user flags] not configured.",
    "[ISDN flags] not configured.",
    "[ISDN user flags] not configured.",
    "[Internet flags] not configured.",
    "[Internet user flags] not configured.",
    "[other flags] not configured.",
    "[other user flags] not configured.",
    "[rules] not configured.",
};

// Every switch of [checks] and of the hub comparison.
const std::vector<std::pair<const char*, Switch>> allswitches = {
    {"checkcasesensitive", &Settings::checkcasesensitive},
    {"cutinternetflags", &Settings::cutinternetflags},
    {"splitmailperiodflags", &Settings::splitmailperiodflags},
    {"reportnoflags", &Settings::reportnoflags},
    {"checkholddown", &Settings::checkholddown},
    {"checkascii", &Settings::checkascii},
    {"checknumberfield", &Settings::checknumberfield},
    {"checkduplicateaka", &Settings::checkduplicateaka},
    {"checknodefieldempty", &Settings::checknodefieldempty},
    {"checklocationfieldempty", &Settings::checklocationfieldempty},
    {"checksysopfieldempty", &Settings::checksysopfieldempty},
    {"checksysopversusnet", &Settings::checksysopversusnet},
    {"checkphonefieldempty", &Settings::checkphonefieldempty},
    {"checkphonesubfields", &Settings::checkphonesubfields},
    {"checkphoneascii", &Settings::checkphoneascii},
    {"checkphoneversusnet", &Settings::checkphoneversusnet},
    {"checkbaudfieldempty", &Settings::checkbaudfieldempty},
    {"checkbaudrates", &Settings::checkbaudrates},
    {"checknormalflags", &Settings::checknormalflags},
    {"checkmodemflags", &Settings::checkmodemflags},
    {"checkisdnflags", &Settings::checkisdnflags},
    {"checkinternetflags", &Settings::checkinternetflags},
    {"checkotherflags", &Settings::checkotherflags},
    {"checkuserflags", &Settings::checkuserflags},
    {"checkmodemuserflags", &Settings::checkmodemuserflags},
    {"checkisdnuserflags", &Settings::checkisdnuserflags},
    {"checkinternetuserflags", &Settings::checkinternetuserflags},
    {"checkotheruserflags", &Settings::checkotheruserflags},
    {"stripuserflags", &Settings::stripuserflags},
    {"checkuseofuserflag", &Settings::checkuseofuserflag},
    {"checknormalflaglength", &Settings::checknormalflaglength},
    {"checkemailaddressinflag", &Settings::checkemailaddressinflag},
    {"checkncflag", &Settings::checkncflag},
    {"checkredundanthub", &Settings::checkredundanthub},
    {"checkrules", &Settings::checkrules},
    {"checkcrc", &Settings::checkcrc},
    {"checkdaynumber", &Settings::checkdaynumber},
    {"checklineends", &Settings::checklineends},
    {"checkchanges", &Settings::checkchanges},
    {"hubcomparenode", &Settings::hubcomparenode},
    {"hubcomparelocation", &Settings::hubcomparelocation},
    {"hubcomparesysop", &Settings::hubcomparesysop},
    {"hubcomparephone", &Settings::hubcomparephone},
    {"hubcomparebaud", &Settings::hubcomparebaud},
    {"hubcompareflag", &Settings::hubcompareflag},
};

// The names of the switches that are on.
Strings switcheson(const Settings& s) {
  // The names come out in the order of allswitches, not that of the configuration, so lists
  // compared with this result unsorted must be written in table order. A new switch has to be
  // added to the table, or no test here sees it turned on by mistake.
  Strings on;
  for (const auto& [name, field] : allswitches) {
    if (s.*field) on.push_back(name);
  }
  return on;
}

// Covers the numbers, the result range and the [general] switches; those of [checks] are left to
// switcheson(). A result range field of -1 stands for no restriction, which is why 0 would not do
// as its default.
void expectdefaults(const Settings& s) {
  EXPECT_EQ(s.numberfieldmin, 1);
  EXPECT_EQ(s.numberfieldmax, 32767);
  EXPECT_EQ(s.numberfields, 8);
  EXPECT_EQ(s.numberphonesubfields, 3);
  EXPECT_EQ(s.userflagmaxlength, 32);
  EXPECT_EQ(s.normalflagmaxlength, 32);
  EXPECT_EQ(s.maxweekhold, 2);
  EXPECT_EQ(s.maxweekdown, 2);
  EXPECT_EQ(s.maxshrinkpercent, 10);
  EXPECT_EQ(s.maxdategap, 28);
  EXPECT_FALSE(s.keepresult);
  EXPECT_FALSE(s.splitnets);
  EXPECT_EQ(s.jsonfile, "");
  EXPECT_FALSE(s.keepholddownbackup);
  EXPECT_EQ(s.resultzone, -1);
  EXPECT_EQ(s.resultregion, -1);
  EXPECT_EQ(s.resulthost, -1);
  EXPECT_EQ(s.resulthub, -1);
}

}  // namespace

// With no header in the file each section takes its not-found branch, so the whole of allmissing
// must appear, in order and with nothing between.
TEST(ReadConfiguration, EmptyFileKeepsDefaultsAndLogsEverySectionInOrder) {
  const Loaded r = load("");
  expectdefaults(r.settings);
  EXPECT_TRUE(switcheson(r.settings).empty());
  EXPECT_EQ(r.messages, allmissing);
  EXPECT_TRUE(r.settings.rules.empty());
  EXPECT_TRUE(r.settings.rules.empty());
}

TEST(ReadConfiguration, FileWithoutGeneralAndChecksRunsWithDefaults) {
  const Loaded r = load("[baud rates]\n300\n");
  expectdefaults(r.settings);
  EXPECT_TRUE(switcheson(r.settings).empty());
  // ASSERT, as the next two lines index the messages and must not run on a shorter list.
  ASSERT_GE(r.messages.size(), 2u);
  // [general] and [checks] are looked up before the lists, so their notices are the first two even
  // though the file opens with a list section.
  EXPECT_EQ(r.messages[0], "[General] not configured. Using Defaults.");
  EXPECT_EQ(r.messages[1], "[Checks] not configured.");
  EXPECT_FALSE(logged(r, "[Baud Rates] not configured."));
}

TEST(ReadConfiguration, FixtureInAnyOrderWithCrLfAndCtrlZ) {
  // One complete file tests what the short texts cannot: sections out of the reading order, CR LF
  // line ends and a Ctrl-Z together. Changing the fixture means going through all the values
  // below.
  const Loaded r = load(sourcefile("src/config/testdata/complete.cfg"));
  const Settings& s = r.settings;
  EXPECT_EQ(s.numberfieldmax, 500);
  EXPECT_TRUE(s.keepresult);
  EXPECT_EQ(s.resultzone, 2);
  EXPECT_EQ(s.resultregion, 24);
  EXPECT_EQ(s.resulthost, -1);
  EXPECT_EQ(s.resulthub, -1);
  // hubcomparephone without hubcomparesysop shows that the value named the phone field: the sysop
  // is put on only when no value is given or no field is on afterwards.
  EXPECT_EQ(switcheson(s), (Strings{"checkcasesensitive", "checkredundanthub", "checkrules", "hubcomparephone"}));
  // [checks] stands last in the file but is read before the lists and rules.
  EXPECT_EQ(s.modemflags.items, (Strings{"V32B", "V42B", "CM", "MO"}));
  EXPECT_EQ(s.baudrates.items, (Strings{"300", "1200", "2400", "9600"}));
  ASSERT_EQ(s.rules.size(), 2u);
  ASSERT_EQ(s.rules.size(), 2u);
  EXPECT_EQ(s.rules[0].values, (Strings{"CM"}));
  EXPECT_EQ(s.rules[1].conditionvalue, "TyZ");
  EXPECT_EQ(s.rules[1].values, (Strings{"MO", "Xa"}));
  // Nothing behind the Ctrl-Z is text.
  EXPECT_TRUE(s.isdnflags.items.empty());
  // The two wordings tell two states apart: "No ... configured" comes from a header that was found
  // with no items under it, "not configured" from a header that was not found. Here only [isdn
  // flags] is of the second kind.
  EXPECT_EQ(r.messages, (Strings{
                            "No user modem flags configured.",
                            "[ISDN flags] not configured.",
                            "No user ISDN flags configured.",
                            "No internet flags configured.",
                            "No user internet flags configured.",
                            "No other flags configured.",
                            "No user other flags configured.",
                        }));
}

// A header matches when the line, after its leading blanks, begins with the bracketed name in any
// case. What follows the bracket is ignored, so "[checks]more" opens the section, while "[check]"
// and "[ checks]" differ inside the brackets and do not.
TEST(ReadConfiguration, HeaderForms) {
  struct Case {
    const char* text;
    bool found;  // no "[Checks] not configured."
    bool checkascii;
  };
  // Each text puts checkascii where it is read only if the header opens its section and the body
  // has not ended. In the row with two [checks] headers the first body is ended at once by
  // [general], and the second header is passed over, so the key under it has no effect.
  const Case cases[] = {
      {"[checks]\ncheckascii\n", true, true},
      {"[CHECKS]\ncheckascii\n", true, true},
      {"[ChEcKs]\r\ncheckascii\r\n", true, true},
      {"  \t[checks]\ncheckascii\n", true, true},
      {"[checks] ; the switches\ncheckascii\n", true, true},
      {"[checks]more\ncheckascii\n", true, true},
      {"; [checks]\ncheckascii\n", false, false},
      {"x [checks]\ncheckascii\n", false, false},
      {"[check]\ncheckascii\n", false, false},
      {"[ checks]\ncheckascii\n", false, false},
      // A header on the last line without a line end opens nothing.
      {"checkascii\n[checks]", false, false},
      {"checkascii\n[checks]\x1a", false, false},
      // With its line end it opens an empty section.
      {"checkascii\n[checks]\n", true, false},
      // Only the first header counts.
      {"[checks]\n[general]\n[checks]\ncheckascii\n", true, false},
      // The body ends at the next "[" line, indented or not.
      {"[checks]\n  [baud rates]\ncheckascii\n", true, false},
      // A key section that ends the file ends at the end of the file.
      {"[checks]\ncheckascii", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const Loaded r = load(c.text);
    // Whether the header was found is read from the log, since a section found but empty leaves
    // the same settings as one that is missing.
    EXPECT_EQ(!logged(r, "[Checks] not configured."), c.found);
    EXPECT_EQ(r.settings.checkascii, c.checkascii ? 1 : 0);
  }
}

// A key must start in the first column and end at white space. "numberfields=5" is therefore one
// long unknown key, and "  numberfields 5" has an empty key; both leave the default of 8.
TEST(ReadConfiguration, GeneralKeyForms) {
  using Number = std::int32_t Settings::*;
  struct Case {
    const char* lines;
    Number field;
    std::int32_t expected;
  };
  // The numberfields values stay at or below 256 here, as larger ones are held to that bound,
  // which has a test of its own. A number is read as far as its digits go, so "12abc" gives 12,
  // and text without a leading number gives 0, not the default. A later line replaces an earlier
  // one only if it has a value: a bare "numberfields" after "numberfields 5" leaves 5.
  const Case cases[] = {
      {"numberfields 5", &Settings::numberfields, 5},
      {"NumberFields 5", &Settings::numberfields, 5},
      {"NUMBERFIELDS\t6", &Settings::numberfields, 6},
      {"numberfields    -3", &Settings::numberfields, -3},
      {"numberfields +4", &Settings::numberfields, 4},
      {"numberfields 12abc", &Settings::numberfields, 12},
      {"numberfields abc", &Settings::numberfields, 0},
      {"numberfields", &Settings::numberfields, 8},
      // Blanks after the key are no value: an invisible blank must not zero it.
      {"numberfields  ", &Settings::numberfields, 8},
      {"numberfields=5", &Settings::numberfields, 8},
      {"  numberfields 5", &Settings::numberfields, 8},
      {"numberfields5", &Settings::numberfields, 8},
      {"; numberfields 5", &Settings::numberfields, 8},
      {"numberfields 5\nnumberfields 6", &Settings::numberfields, 6},
      {"numberfields 5\n\n  ; note\nnumberfields", &Settings::numberfields, 5},
      {"numberfieldmin 0", &Settings::numberfieldmin, 0},
      {"numberfieldmax 100", &Settings::numberfieldmax, 100},
      {"numberphonesubfields 4", &Settings::numberphonesubfields, 4},
      {"userflagmaxlength 16", &Settings::userflagmaxlength, 16},
      {"normalflagmaxlength 20", &Settings::normalflagmaxlength, 20},
      {"maxweekhold 5", &Settings::maxweekhold, 5},
      {"maxweekdown 7", &Settings::maxweekdown, 7},
      {"maxshrinkpercent 25", &Settings::maxshrinkpercent, 25},
      {"maxdategap 7", &Settings::maxdategap, 7},
      {"MaxShrinkPercent 0", &Settings::maxshrinkpercent, 0},
      // Beyond 32 bits a number is clamped.
      {"numberfieldmax 99999999999", &Settings::numberfieldmax, INT32_MAX},
      {"numberfieldmin -99999999999", &Settings::numberfieldmin, INT32_MIN},
      {"unknownkey 5\nnumberfields 9", &Settings::numberfields, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    const Loaded r = load(std::string("[general]\n") + c.lines + "\n");
    EXPECT_EQ(r.settings.*c.field, c.expected);
    // The section was found even where its only key was not understood: an unknown key is no
    // reason for the notice.
    EXPECT_FALSE(logged(r, "[General] not configured. Using Defaults."));
  }
  // For a switch the key alone counts and its value is not looked at, so "keepresult no" and
  // "KeepResult 0" turn it on just as "keepresult" does. The only way to leave a switch off is to
  // leave its line out or make it a comment.
  const struct {
    const char* lines;
    Switch field;
    bool expected;
  } switches[] = {
      {"keepresult", &Settings::keepresult, true},
      {"keepresult no", &Settings::keepresult, true},
      {"KeepResult 0", &Settings::keepresult, true},
      {"splitnets", &Settings::splitnets, true},
      {"SplitNets off", &Settings::splitnets, true},
      {"keepholddownbackup", &Settings::keepholddownbackup, true},
      {"keepholddownbackup", &Settings::keepresult, false},
      // Keys of [checks] mean nothing here.
      {"checkascii", &Settings::checkascii, false},
  };
  for (const auto& c : switches) {
    SCOPED_TRACE(c.lines);
    EXPECT_EQ(load(std::string("[general]\n") + c.lines + "\n").settings.*c.field, c.expected);
  }
}

// jsonfile's value is a path: its case is kept, blanks around it are not
// part of it, and the last line wins.
TEST(ReadConfiguration, JsonFileKeepsTheCaseOfItsPath) {
  // The key is looked up in the lower-cased line, but the path is cut from the line as written, at
  // the same offset. Blanks inside the path stay, as in "Zone 2.jsonl", and bytes beyond ASCII
  // come through unchanged.
  const struct {
    const char* lines;
    const char* expected;
  } cases[] = {
      {"", ""},
      {"jsonfile Results/Week.JSON", "Results/Week.JSON"},
      {"JSONFILE\t /srv/www/Zone 2.jsonl  \t", "/srv/www/Zone 2.jsonl"},
      {"jsonfile", ""},
      {"jsonfile   ", ""},
      {"jsonfile a.json\njsonfile B.json", "B.json"},
      {"jsonfile=a.json", ""},
      {"jsonfile \xE4\xF6.json", "\xE4\xF6.json"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lines);
    // The CR LF after the row's lines shows that the line end does not become part of the path,
    // and keepresult behind it that reading goes on to the next key.
    const Loaded r = load(std::string("[general]\n") + c.lines + "\r\nkeepresult\n");
    EXPECT_EQ(r.settings.jsonfile, c.expected);
    EXPECT_TRUE(r.settings.keepresult);
  }
  // Only [general] has the key.
  EXPECT_EQ(load("[checks]\njsonfile x.json\n").settings.jsonfile, "");
  // htmlfile is read the same way, apart from it.
  for (const auto& c : cases) {
    // The same rows are used again with the key renamed. The expected paths still hold, because
    // none of them contains the key name.
    std::string lines = c.lines;
    // Each search starts from the front again and ends because the new name does not contain the
    // old one; both are 8 characters long. The second loop is for the row with the key in
    // capitals, which find() would not match here.
    for (std::size_t at; (at = lines.find("jsonfile")) != std::string::npos;) lines.replace(at, 8, "htmlfile");
    for (std::size_t at; (at = lines.find("JSONFILE")) != std::string::npos;) lines.replace(at, 8, "HTMLFILE");
    SCOPED_TRACE(lines);
    const Loaded r = load("[general]\n" + lines + "\r\nkeepresult\n");
    EXPECT_EQ(r.settings.htmlfile, c.expected);
    // The two paths are separate fields: setting one must leave the other empty.
    EXPECT_EQ(r.settings.jsonfile, "");
  }
}

TEST(ReadConfiguration, NumberFieldsHeldToTheBound) {
  // The parser pads each short line to numberfields fields: a value beyond
  // 256 is held there with one "*" line naming the value as written; below
  // it every value stays as read, 0 and negatives included.
  const struct {
    // The bound is applied once, after the whole section is read, to the value then in force. So
    // "1000" followed by "5" gives 5 and no line, while "5" followed by "1000" gives 256 and one
    // line.
    const char* lines;
    std::int32_t expected;
    const char* heldtext;  // nullptr: no line
  } cases[] = {
      {"numberfields 256", 256, nullptr},
      {"numberfields 257", 256, "257"},
      {"numberfields 99999999999999999999", 256, "99999999999999999999"},
      {"numberfields +1000 ", 256, "+1000"},
      {"numberfields 300abc", 256, "300"},
      {"numberfields 5\nnumberfields 1000", 256, "1000"},
      {"numberfields 1000\nnumberfields 5", 5, nullptr},
      {"numberfields 1000\nnumberfields", 256, "1000"},
      {"numberfields 0", 0, nullptr},
      {"numberfields -3", -3, nullptr},
      {"numberfields -99999999999", INT32_MIN, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lines);
    // load() is of no use here: it expects each log line to end in a blank with an empty detail
    // text, and the line looked for carries the number as its detail.
    TestFiles t;
    t.writefile("Zorvane.cfg", std::string("[general]\n") + c.lines + "\n");
    TextReader config;
    // ASSERT can be used here, as a test body returns nothing; reading on without the file would
    // only add misleading failures.
    ASSERT_TRUE(config.open(t.dir() + "Zorvane.cfg"));
    Settings s;
    readconfiguration(config, s, t.log);
    EXPECT_EQ(s.numberfields, c.expected);
    // "*  DD.MM.YYYY HH:MM:SS message text"
    Strings held;
    for (const std::string& line : t.loglines()) {
      // Drops the 20 characters of date and time between the mark and the message, which change
      // from run to run. The notices of missing sections do not contain the key name and are left
      // out.
      if (line.find("numberfields") != std::string::npos) held.push_back(line.substr(0, 3) + line.substr(23));
    }
    if (c.heldtext) {
      // Comparing the whole list also shows that the value is reported once, not once for each
      // numberfields line.
      EXPECT_EQ(held, Strings{std::string("*  numberfields held to 256. ") + c.heldtext});
    } else {
      // gtest evaluates what is streamed only when the check fails, so front() is not called on an
      // empty list.
      EXPECT_TRUE(held.empty()) << held.front();
    }
  }
}

TEST(ReadConfiguration, ResultRangeForms) {
  struct Case {
    const char* line;
    std::int32_t zone, region, host, hub;
  };
  // Zone 0 is kept, but a 0 in the three later parts becomes -1: "2:0:5" gives 2, -1, 5, -1. Each
  // later part begins after the next colon, whatever stands before it, so in "2 24:7" the zone is
  // 2, the 24 is passed over and the region is 7. A fifth part has no field and is ignored. Parts
  // a line does not give keep what an earlier line set, hence 5 with region 24 in the last row.
  const Case cases[] = {
      {"resultrange", -1, -1, -1, -1},
      {"resultrange   ", -1, -1, -1, -1},
      {"resultrange 0", 0, -1, -1, -1},
      {"resultrange 2", 2, -1, -1, -1},
      {"resultrange 2:24", 2, 24, -1, -1},
      {"resultrange 2:24:0:0", 2, 24, -1, -1},
      {"resultrange 2:0:5", 2, -1, 5, -1},
      {"resultrange 1:2:3:4", 1, 2, 3, 4},
      {"resultrange 1:2:3:4:5", 1, 2, 3, 4},
      {"resultrange x:y:z", 0, -1, -1, -1},
      {"resultrange 0:0:0:0", 0, -1, -1, -1},
      {"resultrange 2:-4", 2, -4, -1, -1},
      {"resultrange 2 24:7", 2, 7, -1, -1},
      {"ResultRange 3:1", 3, 1, -1, -1},
      {"resultrange 2:24\nresultrange 5", 5, 24, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const Settings s = load(std::string("[general]\n") + c.line + "\n").settings;
    EXPECT_EQ(s.resultzone, c.zone);
    EXPECT_EQ(s.resultregion, c.region);
    EXPECT_EQ(s.resulthost, c.host);
    EXPECT_EQ(s.resulthub, c.hub);
  }
}

// Unlike a second resultrange line, setreportrange first sets all four fields to -1. "5" therefore
// gives 5, -1, -1, -1 here, while in the configuration it would leave an earlier region standing.
// An empty value ends after that reset and so means the whole list.
TEST(SetReportRange, TakesThePlaceOfResultrange) {
  struct Case {
    const char* value;
    std::int32_t zone, region, host, hub;
  } cases[] = {
      {"", -1, -1, -1, -1}, {"5", 5, -1, -1, -1},      {"2:24", 2, 24, -1, -1}, {"2:0:240:200", 2, -1, 240, 200},
      {"x", 0, -1, -1, -1}, {"1:2:3:4:5", 1, 2, 3, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    // Nothing of the configuration's range is left.
    Settings s = load("[general]\nresultrange 1:10:101:7\n").settings;
    setreportrange(s, c.value);
    EXPECT_EQ(s.resultzone, c.zone);
    EXPECT_EQ(s.resultregion, c.region);
    EXPECT_EQ(s.resulthost, c.host);
    EXPECT_EQ(s.resulthub, c.hub);
  }
}

// Runs over allswitches with one key at a time and compares everything that is on, so a key tied
// to the wrong field fails, and so does one that turns on a second field unasked.
TEST(ReadConfiguration, EveryChecksKeySwitchesItsOwnField) {
  for (const auto& [name, field] : allswitches) {
    const std::string key = name;
    // These fields are set through the value of checkredundanthub; as keys they are unknown and
    // would turn nothing on.
    if (key.starts_with("hubcompare")) continue;  // not keys of their own
    SCOPED_TRACE(key);
    Strings expected{key};
    // Two keys turn on more than their own field: stripuserflags also asks for the check of the U
    // flag's use, and checkredundanthub without a value compares the sysop.
    if (key == "stripuserflags") expected = {"stripuserflags", "checkuseofuserflag"};
    if (key == "checkredundanthub") expected = {"checkredundanthub", "hubcomparesysop"};
    const Loaded r = load("[checks]\n" + key + "\n");
    Strings on = switcheson(r.settings);
    // Both lists are sorted so that the comparison does not depend on where a name stands in the
    // table.
    std::sort(on.begin(), on.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(on, expected);
  }
}

TEST(ReadConfiguration, ChecksKeyForms) {
  struct Case {
    const char* text;
    Strings on;
  };
  // The whole key is compared, so "checkasciiplus" and "checkascii=1" are unknown and passed over.
  // As in [general], a value does not turn a switch off: "checkascii off" turns it on. A key
  // counts only in its own section, so checkascii under [general] and checkrules after a [general]
  // header stay off.
  const Case cases[] = {
      {"[checks]\nCheckAscii\n", {"checkascii"}},
      {"[checks]\ncheckascii yes please\n", {"checkascii"}},
      {"[checks]\ncheckascii off\n", {"checkascii"}},
      {"[checks]\n  checkascii\n", {}},
      {"[checks]\ncheckascii=1\n", {}},
      {"[checks]\ncheckasciiplus\n", {}},
      {"[checks]\nhubcomparenode\n", {}},
      {"[general]\ncheckascii\n", {}},
      {"[checks]\n; checkascii\n\ncheckrules\n", {"checkrules"}},
      {"[checks]\ncheckascii\n[general]\ncheckrules\n", {"checkascii"}},
      {"[checks]\nstripuserflags\ncheckuseofuserflag\n", {"stripuserflags", "checkuseofuserflag"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(switcheson(load(c.text).settings), c.on);
  }
}

// The field names are looked for anywhere in the value, not as separate words, so no separator is
// needed and "nodes,phones" or "baudrate" match too.
TEST(ReadConfiguration, RedundantHubValues) {
  struct Case {
    const char* lines;
    Strings on;  // hub comparisons, in field order
  };
  // The sysop is the fallback when no field is on after a line, counting those of earlier lines.
  // After "phone", a line with "xyz" therefore adds nothing, but a bare "checkredundanthub" adds
  // the sysop, as it has no value at all. A single blank after the key makes an empty value, which
  // ends in the fallback as well when it stands alone.
  const Case cases[] = {
      {"checkredundanthub", {"hubcomparesysop"}},
      {"checkredundanthub ", {"hubcomparesysop"}},
      {"checkredundanthub xyz", {"hubcomparesysop"}},
      {"checkredundanthub phone baud", {"hubcomparephone", "hubcomparebaud"}},
      {"checkredundanthub nodes,phones", {"hubcomparenode", "hubcomparephone"}},
      {"checkredundanthub NODE Location", {"hubcomparenode", "hubcomparelocation"}},
      {"checkredundanthub\tbaudrate", {"hubcomparebaud"}},
      {"checkredundanthub flags sysop", {"hubcomparesysop", "hubcompareflag"}},
      {"checkredundanthub node location sysop phone baud flag",
       {"hubcomparenode", "hubcomparelocation", "hubcomparesysop", "hubcomparephone", "hubcomparebaud",
        "hubcompareflag"}},
      // A later line adds; an absent value always adds the sysop.
      {"checkredundanthub phone\ncheckredundanthub baud", {"hubcomparephone", "hubcomparebaud"}},
      {"checkredundanthub phone\ncheckredundanthub", {"hubcomparesysop", "hubcomparephone"}},
      {"checkredundanthub phone\ncheckredundanthub xyz", {"hubcomparephone"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    Strings on;
    // switcheson() returns its own copies of the names, so the loop does not depend on the
    // settings of load(), which are a temporary.
    for (const std::string& name : switcheson(load(std::string("[checks]\n") + c.lines + "\n").settings)) {
      // checkredundanthub itself is on in each row and is left out, so that the rows list only the
      // fields compared.
      if (name.starts_with("hubcompare")) on.push_back(name);
    }
    EXPECT_EQ(on, c.on);
  }
}

TEST(ReadConfiguration, ListItems) {
  struct Case {
    const char* text;
    Strings items;  // of [modem flags]
  };
  // Only blanks at the start of a line are dropped; those next to a comma belong to the item, so
  // "V32B, V42B ,CM" holds " v42b " with both blanks. Empty items are passed over and a repeated
  // one is kept where it first stood: "CM,XA" and later "xa,MO,cm" give cm, xa, mo. Items are
  // lower-cased before they are compared unless checkcasesensitive is on, so CM and cm are then
  // two items.
  const Case cases[] = {
      {"[modem flags]\nCM,,XA,\n", {"cm", "xa"}},
      {"[modem flags]\n,CM\n", {"cm"}},
      {"[modem flags]\nCM,,\n", {"cm"}},
      {"[modem flags]\n   CM,XA\n", {"cm", "xa"}},
      {"[modem flags]\nV32B, V42B ,CM\n", {"v32b", " v42b ", "cm"}},
      {"[modem flags]\nCM,XA\n; MO\n\n  \nxa,MO,cm\n", {"cm", "xa", "mo"}},
      {"[modem flags]\nCM,cm,Cm\n", {"cm"}},
      {"[modem flags]\nCM\r\nMO\r\n", {"cm", "mo"}},
      {"[modem flags]\nCM\n[isdn flags]\nMO\n", {"cm"}},
      {"[modem flags]\nCM\n  [isdn flags]\nMO\n", {"cm"}},
      {"[modem flags]\nCM\n[modem flags]\nMO\n", {"cm"}},
      {"[modem flags]\nCM", {"cm"}},
      {"[checks]\ncheckcasesensitive\n[modem flags]\nCM,cm,Cm,CM\n", {"CM", "cm", "Cm"}},
      // [checks] is read first wherever it stands.
      {"[modem flags]\nCM,cm\n[checks]\ncheckcasesensitive\n", {"CM", "cm"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const Loaded r = load(c.text);
    EXPECT_EQ(r.settings.modemflags.items, c.items);
    EXPECT_EQ(r.settings.modemflags.count(), static_cast<int>(c.items.size()));
  }
}

// Takes each list through its three states, with items, present but empty, and missing, and checks
// that the notice of one state does not appear in another.
TEST(ReadConfiguration, EveryListSectionAndItsMessages) {
  using List = ConfigList Settings::*;
  struct Case {
    // Some headers are written in capitals here although the reader's table has them in lower
    // case; the notices have a spelling of their own, which must match exactly.
    const char* header;
    const char* missing;
    const char* empty;
    List list;
  };
  const Case cases[] = {
      {"[Baud Rates]", "[Baud Rates] not configured.", "No baud rates configured.", &Settings::baudrates},
      {"[modem flags]", "[modem flags] not configured.", "No modem flags configured.", &Settings::modemflags},
      {"[modem user flags]", "[modem user flags] not configured.", "No user modem flags configured.",
       &Settings::modemuserflags},
      {"[ISDN flags]", "[ISDN flags] not configured.", "No ISDN flags configured.", &Settings::isdnflags},
      {"[isdn user flags]", "[ISDN user flags] not configured.", "No user ISDN flags configured.",
       &Settings::isdnuserflags},
      {"[internet flags]", "[Internet flags] not configured.", "No internet flags configured.",
       &Settings::internetflags},
      {"[Internet User Flags]", "[Internet user flags] not configured.", "No user internet flags configured.",
       &Settings::internetuserflags},
      {"[other flags]", "[other flags] not configured.", "No other flags configured.", &Settings::otherflags},
      {"[other user flags]", "[other user flags] not configured.", "No user other flags configured.",
       &Settings::otheruserflags},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.header);
    const Loaded withitems = load(std::string(c.header) + "\nAB,Cd\n");
    EXPECT_EQ((withitems.settings.*c.list).items, (Strings{"ab", "cd"}));
    EXPECT_FALSE(logged(withitems, c.missing));
    EXPECT_FALSE(logged(withitems, c.empty));
    // Only this list gets the items.
    int total = 0;
    // The sum over all nine lists is 2 only if the two items went to this list and to no other.
    for (const Case& other : cases) total += (withitems.settings.*other.list).count();
    EXPECT_EQ(total, 2);

    // Comments and blank lines do not count as items, so the section is found and still reported
    // as empty.
    const Loaded commentsonly = load(std::string(c.header) + "\n; AB,CD\n\n");
    EXPECT_EQ((commentsonly.settings.*c.list).count(), 0);
    EXPECT_TRUE(logged(commentsonly, c.empty));
    EXPECT_FALSE(logged(commentsonly, c.missing));

    const Loaded missing = load("");
    EXPECT_TRUE(logged(missing, c.missing));
    EXPECT_FALSE(logged(missing, c.empty));
  }
}

TEST(ReadConfiguration, LongLinesAreReadWhole) {
  // Items of a 1500-character line, none cut in two.
  std::string line;
  Strings items;
  // 300 items of 5 characters and 299 commas make a line of 1799 characters. The items are
  // different, so none is dropped as a repeat, and already in lower case, so they compare equal
  // after the reader has lower-cased them.
  for (int i = 0; i < 300; ++i) {
    items.push_back("f" + std::to_string(1000 + i));
    line += (i ? "," : "") + items.back();
  }
  // Makes sure that the line really is longer than 1023 characters; if the items were shortened
  // below that, the test would prove nothing.
  ASSERT_GT(line.size(), 1023u);
  Loaded r = load("[other flags]\n" + line + "\n");
  EXPECT_EQ(r.settings.otherflags.items, items);

  // A long comment stays a comment.
  r = load("[other flags]\n;" + std::string(1500, 'x') + ",tail\n");
  // Were the line cut into pieces, ",tail" would start a line of its own and be taken for an item.
  EXPECT_EQ(r.settings.otherflags.count(), 0);
  EXPECT_TRUE(logged(r, "No other flags configured."));

  // A key's value far beyond the first 1023 characters.
  r = load("[checks]\ncheckredundanthub " + std::string(1500, ' ') + "phone\n[general]\nnumberfields" +
           std::string(2000, '\t') + "6\n");
  EXPECT_TRUE(r.settings.hubcomparephone);
  // The sysop would be on if the value behind the 1500 blanks had been lost, since a
  // checkredundanthub line without a field falls back to it.
  EXPECT_FALSE(r.settings.hubcomparesysop);
  EXPECT_EQ(r.settings.numberfields, 6);

  // A long line ahead of a header does not hide it.
  r = load(std::string(5000, 'z') + "\n[checks]\ncheckascii\n");
  EXPECT_TRUE(r.settings.checkascii);
}

TEST(ReadConfiguration, RulesSection) {
  Loaded r = load("[checks]\ncheckrules\n");
  EXPECT_TRUE(logged(r, "[rules] not configured."));
  EXPECT_TRUE(r.settings.rules.empty());

  // Read after [checks], so checkcasesensitive already holds.
  r = load("[rules]\nif keyword(Hub) then flag (CM)\nif keyword(hub) then flag(CM)\n[checks]\ncheckcasesensitive\n");
  EXPECT_FALSE(logged(r, "[rules] not configured."));
  Strings expected = allmissing;
  expected.erase(expected.begin() + 1);  // [checks] is there
  // [rules] is read last, so the notice of the incorrect rule takes the place where "[rules] not
  // configured." would stand.
  expected.back() = "Incorrect rule found in configuration file.";
  EXPECT_EQ(r.messages, expected);
  ASSERT_EQ(r.settings.rules.size(), 1u);
  EXPECT_EQ(r.settings.rules[0].conditionvalue, "Hub");
  EXPECT_EQ(r.settings.rules[0].values, (Strings{"CM"}));
}

TEST(FindSection, PositionIsTheLineAfterTheHeader) {
  TestFiles t;
  const std::string path = t.writefile("x.cfg", "a\n  [Checks] ; c\r\nnext\n[rules]");
  TextReader file;
  ASSERT_TRUE(file.open(path));
  // 18 is 2 bytes for "a" and its line end, 14 for the header line with its indent and comment,
  // and 2 for CR LF: the offset counts bytes of the file, not characters of the lines as read.
  EXPECT_EQ(findsection(file, "[checks]"), 18);
  std::string line;
  // findsection leaves the file at the offset it returns, so the caller reads the body without a
  // seek.
  ASSERT_TRUE(file.readline(line));
  EXPECT_EQ(line, "next");
  // The header is there, but as the last line without a line end, which counts as missing just as
  // a header that does not occur.
  EXPECT_EQ(findsection(file, "[rules]"), sectionmissing);
  EXPECT_EQ(findsection(file, "[general]"), sectionmissing);
  // Each search starts from the top again.
  EXPECT_EQ(findsection(file, "[checks]"), 18);
}

TEST(SplitKeyValue, Forms) {
  struct Case {
    const char* line;
    const char* key;
    const char* value;  // nullptr: absent
  };
  // An absent value and an empty one are kept apart: "numberfields" has none, "numberfields " has
  // "". Blanks in front of the value are skipped, those behind it stay, so a caller that minds
  // them must strip them itself. An indented line gives an empty key, which is why such a line
  // sets nothing.
  const Case cases[] = {
      {"numberfields 5", "numberfields", "5"},
      {"numberfields \t 5 ", "numberfields", "5 "},
      {"numberfields", "numberfields", nullptr},
      {"numberfields ", "numberfields", ""},
      {"numberfields=5", "numberfields=5", nullptr},
      {" numberfields 5", "", "numberfields 5"},
      {"checkredundanthub phone baud", "checkredundanthub", "phone baud"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // Key and value are views into the line and hold only as long as it does; here it is a
    // literal, which outlasts the loop.
    const KeyValue kv = splitkeyvalue(c.line);
    EXPECT_EQ(kv.key, c.key);
    // ASSERT, so that the value is not taken from an empty optional below.
    ASSERT_EQ(kv.value.has_value(), c.value != nullptr);
    if (c.value) {
      EXPECT_EQ(*kv.value, c.value);
    }
  }
}

TEST(AddListItems, CountsOnlyNewItems) {
  ConfigList list;
  EXPECT_EQ(addlistitems("cm,,xa", list), 2);
  // xa and cm are in the list from the call before, and the second mo repeats the first, so only
  // one item is new. The return value counts additions, not the length of the list.
  EXPECT_EQ(addlistitems("xa,mo,cm,mo", list), 1);
  // An empty line is one empty item and "," is two; neither is added.
  EXPECT_EQ(addlistitems("", list), 0);
  EXPECT_EQ(addlistitems(",", list), 0);
  EXPECT_EQ(list.items, (Strings{"cm", "xa", "mo"}));
}

TEST(ReadConfiguration, PhonePlaceholdersAndAcceptedFindings) {
  const Loaded r = load(
      "[phone placeholders]\nUnpublished,None?\n; -Unpublished-\n-none-*,\n"
      "[accepted]\n2:240/5 Unknown user flag MY\n; 2:240/6 x\n2:240 incorrect\n  1337:*\tUnknown user flag ??  \n");
  EXPECT_EQ(r.settings.phoneplaceholders.items, (Strings{"unpublished", "none?", "-none-*"}));
  // Of the four lines under [accepted] the comment and "2:240 incorrect" are not kept. The address
  // ends at the first white space, and blanks before it and around the text are dropped, as the
  // last line shows.
  ASSERT_EQ(r.settings.accepted.lines.size(), 2u);
  EXPECT_EQ(r.settings.accepted.lines[0].address, "2:240/5");
  EXPECT_EQ(r.settings.accepted.lines[0].text, "Unknown user flag MY");
  EXPECT_EQ(r.settings.accepted.lines[1].address, "1337:*");
  EXPECT_EQ(r.settings.accepted.lines[1].text, "Unknown user flag ??");
  EXPECT_FALSE(r.settings.accepted.casesensitive);
  // Newer than the log's notices: present, empty or missing, they add none.
  EXPECT_EQ(r.messages, allmissing);
  EXPECT_EQ(load("[phone placeholders]\n[accepted]\n").messages, allmissing);

  const Loaded exact = load(
      "[checks]\ncheckcasesensitive\n[phone placeholders]\nUnpublished,-Unpublished-\n"
      "[accepted]\n2:240/5 Unknown user flag MY\n");
  EXPECT_EQ(exact.settings.phoneplaceholders.items, (Strings{"Unpublished", "-Unpublished-"}));
  // The flag is copied from checkcasesensitive when [accepted] is read, so [checks] has to be read
  // before it.
  EXPECT_TRUE(exact.settings.accepted.casesensitive);
}

TEST(PhonePlaceholder, TheSectionTakesThePlaceOfUnpublished) {
  struct Case {
    // An empty list stands for the built-in "-Unpublished-", but one item is enough to replace it:
    // with only "unpublished" listed, "-unpublished-" is no longer a placeholder. "?" stands for
    // exactly one character, so "none?" takes "none1" and not "none12", and "*" for a run of them.
    std::vector<const char*> items;  // of [phone placeholders], as read
    bool casesensitive;
    const char* phone;  // as the parser leaves it
    bool placeholder;
  } cases[] = {
      {{}, false, "-unpublished-", true},
      {{}, false, "unpublished", false},
      {{}, true, "-Unpublished-", true},
      {{}, true, "-unpublished-", false},
      {{"unpublished"}, false, "unpublished", true},
      {{"unpublished"}, false, "-unpublished-", false},
      {{"unpublished", "-unpublished-"}, false, "-unpublished-", true},
      {{"none?"}, false, "none1", true},
      {{"none?"}, false, "none12", false},
      {{"n/a*"}, false, "n/a-here", true},
      {{"Unpublished"}, true, "Unpublished", true},
      {{"Unpublished"}, true, "unpublished", false},
  };
  for (const Case& c : cases) {
    Settings s = defaultsettings();
    s.checkcasesensitive = c.casesensitive;
    // The items bypass the reader, which would have lower-cased them, so rows that ignore case
    // must give them in lower case already.
    for (const char* item : c.items) s.phoneplaceholders.add(item);
    // There is no SCOPED_TRACE here; the phone text and the number of items tell which row failed.
    EXPECT_EQ(isphoneplaceholder(c.phone, s), c.placeholder) << c.phone << " " << c.items.size();
  }
}

// Sections far apart in a file larger than the reader's buffer are each
// read from their header, in the fixed order, wherever they stand.
TEST(ReadConfiguration, SectionsOfALargeFileAreEachReadWhereTheyStand) {
  // 3000 lines of 57 bytes make 171,000 bytes, and the block is used twice, so the three headers
  // lie far apart. The lines are comments, so they add no key or item to the section they stand
  // in.
  const std::string comments = [] {
    std::string text;
    for (int i = 0; i < 3000; ++i) text += "; a comment line of the kind a large configuration holds\n";
    return text;
  }();
  const Loaded r =
      load("[checks]\ncheckascii\n" + comments + "[general]\nnumberfields 7\n" + comments + "[baud rates]\n300,1200\n");
  // [general] is read first though it stands second, so the reader has to go back to the start of
  // the file for [checks] and then forward past both blocks to the list.
  EXPECT_TRUE(r.settings.checkascii);
  EXPECT_EQ(r.settings.numberfields, 7);
  EXPECT_EQ(r.settings.baudrates.items, (Strings{"300", "1200"}));
  EXPECT_FALSE(logged(r, "[Checks] not configured."));
  EXPECT_FALSE(logged(r, "[General] not configured. Using Defaults."));
}
