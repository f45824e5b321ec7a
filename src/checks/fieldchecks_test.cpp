// The field checks on parsed nodelist lines: which lines are faults, and
// the exact record each fault leaves in Result.
#include "checks/fieldchecks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "testsupport/workfiles.h"

namespace {

// The one signature of the main run's step table.
using Check = void (*)(NodelistEntry&, const Settings&, Findings&);

// Binding through Check makes the compiler test the signature: a check whose parameters differ
// from the step table's would fail to build here.
constexpr Check ascii = checkascii;
constexpr Check number = checknumberfield;
constexpr Check nodeempty = checknodefieldempty;
constexpr Check locationempty = checklocationfieldempty;
constexpr Check sysopempty = checksysopfieldempty;
constexpr Check phoneempty = checkphonefieldempty;
constexpr Check subfields = checkphonesubfields;
constexpr Check phoneascii = checkphoneascii;
constexpr Check baudempty = checkbaudfieldempty;
constexpr Check baudrates = checkbaudrates;

// One row of a test table. Rows are brace-initialised in member order, so a new member belongs
// after tweak or the existing rows no longer line up.
struct FieldCase {
  const char* name;
  Check check;
  std::string line;
  // Result lines after the entry's position "2:24:2410:0:2410/<node>/5 ".
  std::vector<std::string> records;
  // Null leaves the default settings. Otherwise it runs before the lines are parsed, so it can
  // steer the parser (case, cut flags) as well as the check.
  std::function<void(Settings&)> tweak = nullptr;
};

// Every case is an ordinary node of net 2410 (region 24, zone 2). The
// check must count every record it adds.
std::vector<std::string> runcase(const FieldCase& c) {
  // Files, settings and entry are new for every case, so neither the count nor the zone, region
  // and host carried in the entry leak into the next row.
  TestFiles t;
  Settings s = defaultsettings();
  s.baudrates.add("300");
  s.baudrates.add("9600");
  s.baudrates.add("33600");
  // Comes after the baud rates are added, so a tweak can also throw that list away, as nolist does
  // in BaudRates.
  if (c.tweak) c.tweak(s);
  NodelistEntry e;
  // The same entry takes all four lines in this order, because the parser keeps the current zone,
  // region and net in it; that gives the 2:24:2410 in the expected records. EXPECT is used rather
  // than ASSERT, since an ASSERT needs a function returning void.
  EXPECT_NO_THROW(parseline("Zone,2,Z,L,S,1-1-1,300,CM", s, e, t.findings));
  EXPECT_NO_THROW(parseline("Region,24,R,L,S,1-1-1,300,CM", s, e, t.findings));
  EXPECT_NO_THROW(parseline("Host,2410,H,L,S,1-1-1,300,CM", s, e, t.findings));
  EXPECT_NO_THROW(parseline(c.line, s, e, t.findings)) << c.line;
  // Taken after the last parse because the parser writes findings of its own. For ",5,N,Town" it
  // leaves "Too less fields ", so one line exists before the check runs; the check then adds one
  // line and raises the count by one. The returned lines hold both records.
  const std::size_t parsers = t.resultlines().size();
  const std::int64_t before = t.findings.count;
  c.check(e, s, t.findings);
  std::vector<std::string> lines = t.resultlines();
  EXPECT_EQ(static_cast<std::size_t>(t.findings.count - before), lines.size() - parsers) << c.name;
  return lines;
}

// Whole vectors are compared, so a row with empty records demands silence, from the parser too,
// and a row with several fixes their order. A failing row doesn't stop the rows after it.
void expectcases(const std::vector<FieldCase>& cases) {
  for (const FieldCase& c : cases) {
    EXPECT_EQ(runcase(c), c.records) << c.name;
  }
}

// Position of node 5 as an ordinary entry. The last figure goes with the kind of entry: a Hub line
// ends in 4 instead, as the Hub case in IllegalNumber shows.
const std::string at5 = "2:24:2410:0:2410/5/5 ";

}  // namespace

// Commas separate fields and pass, while a blank does not. In these literals a hex escape takes in
// every hex digit that follows it, so the letter after one must not be 0-9 or a-f: "\xfcn" works,
// "\xfce" would not.
TEST(FieldChecks, IllegalAscii) {
  expectcases({
      {"clean line with separators", ascii, ",5,Some_BBS,Town,Sysop,49-30-1,9600,CM,XA,U,ENC", {}},
      {"blank in the system name", ascii, ",5,My BBS,Town,Sysop,49-30-1,9600,CM", {at5 + "Illegal ASCII ( )"}},
      {"tab", ascii, ",5,Some_BBS,To\twn,Sysop,49-30-1,9600,CM", {at5 + "Illegal ASCII (\t)"}},
      {"delete", ascii, ",5,Some_BBS,Town,Sys\x7fop,49-30-1,9600,CM", {at5 + "Illegal ASCII (\x7f)"}},
      {"byte above 127", ascii, ",5,Some_BBS,M\xfcnchen,Sysop,49-30-1,9600,CM", {at5 + "Illegal ASCII (\xfc)"}},
      {"control character among the flags",
       ascii,
       ",5,Some_BBS,Town,Sysop,49-30-1,9600,CM,X\x01",
       {at5 + "Illegal ASCII (\x01)"}},
      {"several bad characters: one record, the first",
       ascii,
       ",5,A\tB C\x7f,Town,Sysop,49-30-1,9600,CM",
       {at5 + "Illegal ASCII (\t)"}},
  });
}

TEST(FieldChecks, IllegalAsciiAtEveryPositionOfALongLine) {
  // The check skips good bytes eight at a time: a bad byte must be found
  // wherever it stands, and the first of two is the one reported.
  const std::string good = ",5,Some_BBS,Town,Sysop,49-30-1,9600,CM,XA,V34,IBN,INA:some.host.example,U,ENC";
  // Blank and 0x7f lie just outside the printable characters on either side. 0x80 and 0xff have
  // the top bit set and are negative where char is signed, which a plain signed comparison would
  // treat differently.
  for (const char bad : {' ', '\t', '\x01', '\x7f', '\x80', '\xff'}) {
    // Starts behind ",5,": a bad byte in the number would change the position the expected record
    // begins with.
    for (std::size_t at = 3; at < good.size(); ++at) {
      // Overwriting a comma would join two fields and change the shape of the line, not just one
      // character.
      if (good[at] == ',') continue;
      std::string line = good;
      line[at] = bad;
      // Nine bytes on is never in the same group of eight: with the first bad byte at 3, the
      // second stands at 12. A scan that reported a later group first would show 0x7f instead.
      // Near the end of the line, or where a comma stands there, the line keeps its single bad
      // byte.
      if (at + 9 < line.size() && line[at + 9] != ',') line[at + 9] = '\x7f';
      TestFiles t;
      Settings s = defaultsettings();
      NodelistEntry e;
      ASSERT_NO_THROW(parseline(line, s, e, t.findings));
      const std::int64_t parsed = t.findings.count;
      checkascii(e, s, t.findings);
      ASSERT_EQ(t.findings.count - parsed, 1) << at;
      const auto lines = t.resultlines();
      // The whole of Result is one line, so the parser reported nothing either. It must be an
      // ASSERT, as lines[0] is read next.
      ASSERT_EQ(lines.size(), 1u);
      EXPECT_EQ(lines[0], "0:0:0:0:0/5/5 Illegal ASCII (" + std::string(1, bad) + ")") << at;
    }
  }
}

// Both rows use the same line and differ only in the tweak, so the missing record comes from the
// parser's cut and not from the check.
TEST(FieldChecks, IllegalAsciiSeesTheCutLine) {
  // With cutinternetflags the values after ":" are gone before the check.
  expectcases({
      {"blank in a cut value",
       ascii,
       ",5,N,L,S,1-1-1,300,IBN:my host",
       {},
       [](Settings& s) { s.cutinternetflags = true; }},
      {"blank in a kept value", ascii, ",5,N,L,S,1-1-1,300,IBN:my host", {at5 + "Illegal ASCII ( )"}},
  });
}

// The first four rows use the default limits, the rows with the tweak 10 to 20, both ends
// included. 40000 is more than a signed 16-bit number holds and must still be printed unchanged.
// The positions are spelled out because the entry number is part of them.
TEST(FieldChecks, IllegalNumber) {
  auto limits = [](Settings& s) {
    s.numberfieldmin = 10;
    s.numberfieldmax = 20;
  };
  expectcases({
      {"1 is legal", number, ",1,N,L,S,1-1-1,300,CM", {}},
      {"32767 is legal", number, ",32767,N,L,S,1-1-1,300,CM", {}},
      {"forty thousand", number, ",40000,N,L,S,1-1-1,300,CM", {"2:24:2410:0:2410/40000/5 Illegal Number (40000)"}},
      {"negative", number, ",-3,N,L,S,1-1-1,300,CM", {"2:24:2410:0:2410/-3/5 Illegal Number (-3)"}},
      {"lower limit itself", number, ",10,N,L,S,1-1-1,300,CM", {}, limits},
      {"upper limit itself", number, ",20,N,L,S,1-1-1,300,CM", {}, limits},
      {"below the limit", number, ",9,N,L,S,1-1-1,300,CM", {"2:24:2410:0:2410/9/5 Illegal Number (9)"}, limits},
      {"above the limit", number, ",21,N,L,S,1-1-1,300,CM", {"2:24:2410:0:2410/21/5 Illegal Number (21)"}, limits},
      {"a Hub's number",
       number,
       "Hub,40000,N,L,S,1-1-1,300,CM",
       {"2:24:2410:40000:2410/40000/4 Illegal Number (40000)"}},
  });
}

// The texts end in a blank, and the comparison is exact, so it must stay.
TEST(FieldChecks, EmptyFields) {
  expectcases({
      {"node field", nodeempty, ",5,,Town,Sysop,49-30-1,9600,CM", {at5 + "Empty node field. "}},
      {"node field set", nodeempty, ",5,N,Town,Sysop,49-30-1,9600,CM", {}},
      {"location field", locationempty, ",5,N,,Sysop,49-30-1,9600,CM", {at5 + "Empty location field. "}},
      {"location field set", locationempty, ",5,N,Town,Sysop,49-30-1,9600,CM", {}},
      {"sysop field", sysopempty, ",5,N,Town,,49-30-1,9600,CM", {at5 + "Empty sysop field. "}},
      {"sysop field set", sysopempty, ",5,N,Town,Sysop,49-30-1,9600,CM", {}},
      {"phone field", phoneempty, ",5,N,Town,Sysop,,9600,CM", {at5 + "Empty phone field. "}},
      {"phone field set", phoneempty, ",5,N,Town,Sysop,-Unpublished-,9600,CM", {}},
      {"baud field", baudempty, ",5,N,Town,Sysop,49-30-1,,CM", {at5 + "Empty baud field. "}},
      {"baud field set", baudempty, ",5,N,Town,Sysop,49-30-1,9600,CM", {}},
      {"a blank is not empty", nodeempty, ",5, ,Town,Sysop,49-30-1,9600,CM", {}},
      // Fields the line lacks are completed empty by the parser.
      {"missing fields", sysopempty, ",5,N,Town", {at5 + "Too less fields ", at5 + "Empty sysop field. "}},
  });
}

// The count is the hyphens plus one, whatever stands between them: "7-1234567" gives 2,
// "-Unpublished-" gives 3 and so does "--". That is why "-Unpublished-" passes the default of 3
// and fails when four are asked for. An empty phone is left to checkphonefieldempty.
TEST(FieldChecks, PhoneSubfields) {
  auto four = [](Settings& s) { s.numberphonesubfields = 4; };
  expectcases({
      {"three subfields", subfields, ",5,N,L,S,7-123-4567,300,CM", {}},
      {"more than needed", subfields, ",5,N,L,S,49-30-123-4567,300,CM", {}},
      {"two subfields", subfields, ",5,N,L,S,7-1234567,300,CM", {at5 + "Too less phone subfields. (2)"}},
      {"one subfield", subfields, ",5,N,L,S,71234567,300,CM", {at5 + "Too less phone subfields. (1)"}},
      {"unpublished with 3", subfields, ",5,N,L,S,-Unpublished-,300,CM", {}},
      {"unpublished with 4", subfields, ",5,N,L,S,-Unpublished-,300,CM", {at5 + "Too less phone subfields. (3)"}, four},
      {"only hyphens count", subfields, ",5,N,L,S,--,300,CM", {}},
      {"empty phone stays silent", subfields, ",5,N,L,S,,300,CM", {}},
  });
}

// Only the whole field "-Unpublished-" is exempt; with "-Unpublished-1" the hyphen passes and the
// u is the first bad character. The records show a small u because the parser has lower-cased the
// field. In case-sensitive mode it stays as written, and only the spelling with the capital U is
// exempt.
TEST(FieldChecks, PhoneCharacters) {
  auto casesensitive = [](Settings& s) { s.checkcasesensitive = true; };
  expectcases({
      {"digits and hyphens", phoneascii, ",5,N,L,S,49-30-0123456789,300,CM", {}},
      {"plus sign", phoneascii, ",5,N,L,S,+49-30-1,300,CM", {at5 + "Illegal char in phone field (+)"}},
      {"blank", phoneascii, ",5,N,L,S,49 30-1-1,300,CM", {at5 + "Illegal char in phone field ( )"}},
      {"first of several", phoneascii, ",5,N,L,S,49-3x-1/2,300,CM", {at5 + "Illegal char in phone field (x)"}},
      {"unpublished, lower-cased by the parser", phoneascii, ",5,N,L,S,-Unpublished-,300,CM", {}},
      {"unpublished, case-sensitive", phoneascii, ",5,N,L,S,-Unpublished-,300,CM", {}, casesensitive},
      {"small unpublished, case-sensitive",
       phoneascii,
       ",5,N,L,S,-unpublished-,300,CM",
       {at5 + "Illegal char in phone field (u)"},
       casesensitive},
      {"unpublished without hyphens",
       phoneascii,
       ",5,N,L,S,Unpublished,300,CM",
       {at5 + "Illegal char in phone field (u)"}},
      {"unpublished with more",
       phoneascii,
       ",5,N,L,S,-Unpublished-1,300,CM",
       {at5 + "Illegal char in phone field (u)"}},
      {"empty phone stays silent", phoneascii, ",5,N,L,S,,300,CM", {}},
  });
}

// With [phone placeholders] its items and nothing else are placeholders,
// which both phone checks pass; "-Unpublished-" is then a phone like any
// other unless it is listed.
TEST(FieldChecks, PhonePlaceholders) {
  const auto listing = [](std::vector<const char*> items, bool casesensitive = false, std::int32_t subfields = 3) {
    // Captures by value because the tweak runs later in runcase, when the parameters of listing
    // are gone. The copied pointers stay valid, as they point to string literals.
    return [=](Settings& s) {
      s.checkcasesensitive = casesensitive;
      s.numberphonesubfields = subfields;
      // Without case sensitivity the items must be given in small letters, since they are compared
      // with a phone the parser has lower-cased.
      for (const char* item : items) s.phoneplaceholders.add(item);
    };
  };
  const auto unpublished = listing({"unpublished"});
  // "none?" fits "none1", which has its five characters, but not "none12" with six.
  // "NoPhone-at-all" has three subfields where five are asked for, so only the star item lets it
  // pass.
  expectcases({
      {"listed: no bad character", phoneascii, ",5,N,L,S,Unpublished,300,CM", {}, unpublished},
      {"listed: no subfields", subfields, ",5,N,L,S,Unpublished,300,CM", {}, unpublished},
      {"-Unpublished- not listed",
       phoneascii,
       ",5,N,L,S,-Unpublished-,300,CM",
       {at5 + "Illegal char in phone field (u)"},
       unpublished},
      {"a number still checked",
       phoneascii,
       ",5,N,L,S,49-3x-1,300,CM",
       {at5 + "Illegal char in phone field (x)"},
       unpublished},
      {"a number still counted",
       subfields,
       ",5,N,L,S,49-1,300,CM",
       {at5 + "Too less phone subfields. (2)"},
       unpublished},
      {"question-mark item", phoneascii, ",5,N,L,S,none1,300,CM", {}, listing({"none?"})},
      {"question-mark item, longer",
       subfields,
       ",5,N,L,S,none12,300,CM",
       {at5 + "Too less phone subfields. (1)"},
       listing({"none?"})},
      {"star item", subfields, ",5,N,L,S,NoPhone-at-all,300,CM", {}, listing({"nophone*"}, false, 5)},
      {"listed -Unpublished- passes four subfields",
       subfields,
       ",5,N,L,S,-Unpublished-,300,CM",
       {},
       listing({"-unpublished-"}, false, 4)},
      {"case-sensitive: as listed", phoneascii, ",5,N,L,S,Unpublished,300,CM", {}, listing({"Unpublished"}, true)},
      {"case-sensitive: other case",
       phoneascii,
       ",5,N,L,S,unpublished,300,CM",
       {at5 + "Illegal char in phone field (u)"},
       listing({"Unpublished"}, true)},
  });
}

// Rates are compared as text, not as numbers: "09600" and " 9600" fail although 9600 is listed.
// The record for " 9600" has two blanks, one before the detail and one from the field itself.
TEST(FieldChecks, BaudRates) {
  auto nolist = [](Settings& s) { s.baudrates = ConfigList{}; };
  expectcases({
      {"listed", baudrates, ",5,N,L,S,1-1-1,9600,CM", {}},
      {"last of the list", baudrates, ",5,N,L,S,1-1-1,33600,CM", {}},
      {"not listed", baudrates, ",5,N,L,S,1-1-1,14400,CM", {at5 + "Illegal baud rate 14400"}},
      {"leading zero", baudrates, ",5,N,L,S,1-1-1,09600,CM", {at5 + "Illegal baud rate 09600"}},
      {"leading blank", baudrates, ",5,N,L,S,1-1-1, 9600,CM", {at5 + "Illegal baud rate  9600"}},
      {"part of an item", baudrates, ",5,N,L,S,1-1-1,960,CM", {at5 + "Illegal baud rate 960"}},
      {"empty field stays silent", baudrates, ",5,N,L,S,1-1-1,,CM", {}},
      {"no list: everything passes", baudrates, ",5,N,L,S,1-1-1,14400,CM", {}, nolist},
  });
}

// The line is built so that six of the ten checks report. The number, node field and phone field
// checks find nothing wrong, and the baud rate check is silent on an empty field.
TEST(FieldChecks, NoCheckChangesTheEntry) {
  TestFiles t;
  Settings s = defaultsettings();
  // With no list the baud rate check would pass everything; one item makes the empty field the
  // reason for its silence.
  s.baudrates.add("300");
  NodelistEntry e;
  ASSERT_NO_THROW(parseline(",5,A B,,,+1,,CM", s, e, t.findings));
  // A copy, so that a change to the entry's line would show in the comparison below.
  const std::string before = e.line;
  const std::int64_t parsed = t.findings.count;
  // The records appear in the order the checks run, so this list and the expected records must be
  // changed together.
  for (const Check check :
       {ascii, number, nodeempty, locationempty, sysopempty, phoneempty, subfields, phoneascii, baudempty, baudrates})
    check(e, s, t.findings);
  const auto found = static_cast<int>(t.findings.count - parsed);
  EXPECT_EQ(e.line, before);
  EXPECT_EQ(e.phonefield, "+1");
  const std::vector<std::string> lines = t.resultlines();
  // Compares the checks' count with all lines in Result, so it also fails if the parser reports
  // something on this line.
  EXPECT_EQ(found, static_cast<int>(lines.size()));
  // The extra parentheses keep the preprocessor from taking the commas inside the braces as
  // separators of macro arguments.
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "0:0:0:0:0/5/5 Illegal ASCII ( )",
                       "0:0:0:0:0/5/5 Empty location field. ",
                       "0:0:0:0:0/5/5 Empty sysop field. ",
                       "0:0:0:0:0/5/5 Too less phone subfields. (1)",
                       "0:0:0:0:0/5/5 Illegal char in phone field (+)",
                       "0:0:0:0:0/5/5 Empty baud field. ",
                   }));
}
