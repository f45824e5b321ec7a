// The configuration check's notes of a reading: every kind of mistake named
// at its line, the sections and rules found, and a reading that is the
// same with and without the notes.
#include "config/configcheck.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/configdiagnostics.h"
#include "config/configreader.h"
#include "testsupport/programdir.h"
#include "testsupport/workfiles.h"

namespace {

using Strings = std::vector<std::string>;

// Everything one reading leaves behind, copied out so that it outlives the files it came from.
// Without the notes, check stays as constructed, with three empty lists.
struct Checked {
  Settings settings;
  ConfigCheck check;
  Strings log;
  int incorrectrules = 0;
};

// Writes text to a file and runs the real reader over it, so the line numbers in the notes are
// those of text, counted from 1. With withcheck false the reader gets a null record, as in a
// normal run.
Checked checktext(const std::string& text, bool withcheck = true) {
  TestFiles t;
  TextReader config;
  // EXPECT and not ASSERT: a fatal assertion returns without a value and does not compile in a
  // function that returns one.
  EXPECT_TRUE(config.open(t.writefile("Zorvane.cfg", text)));
  Checked c;
  c.incorrectrules = readconfiguration(config, c.settings, t.log, withcheck ? &c.check : nullptr);
  // Two readings are compared by what follows the first 23 characters of a log line. The length
  // test keeps shorter lines whole, where substr would throw for a start beyond the end.
  for (const std::string& line : t.loglines()) c.log.push_back(line.size() > 23 ? line.substr(23) : line);
  return c;
}

// One string a problem, in the order of the record, so a comparison checks line, wording and order
// at once, and a failure prints readable text.
Strings problems(const ConfigCheck& check) {
  Strings out;
  for (const ConfigProblem& p : check.problems) out.push_back(std::to_string(p.line) + ": " + p.text);
  return out;
}

}  // namespace

TEST(ConfigCheck, NamesEveryKindOfMistakeAtItsLine) {
  struct Case {
    const char* text;
    Strings problems;
  } cases[] = {
      {"[general]\nnumberfields 8\nkeepresult\nresultrange 2:24:0 ; mine\nmaxweekhold 3 ; weeks\n", {}},
      {"[general]\nkeepholddownbackup\nmaxshrinkpercent 10\n[checks]\ncheckchanges\nchecklineends\n", {}},
      {"[general]\nkeepholddownbackup yes\n",
       {"2: keepholddownbackup: takes no value, yes is ignored (keepholddownbackup is on; comment the key out to "
        "switch "
        "it off)"}},
      {"stray\n[general]\n", {"1: text before the first section, not read"}},
      {"[checkz]\ncheckascii\n", {"1: [checkz]: unknown section, not read ([checks]?)"}},
      {"[phone placeholder]\nx\n", {"1: [phone placeholder]: unknown section, not read ([phone placeholders]?)"}},
      {"[nonsense here]\n", {"1: [nonsense here]: unknown section, not read"}},
      {"[checks]\ncheckascii\n[CHECKS]\ncheckncflag\n",
       {"3: [checks]: section written again, not read (the one read is at line 1)"}},
      {"[checks]\ncheckasci\n", {"2: checkasci: unknown key (checkascii?)"}},
      {"[general]\nnumberfeilds 8\n", {"2: numberfeilds: unknown key (numberfields?)"}},
      {"[checks]\nbogus\n", {"2: bogus: unknown key"}},
      {"[general]\ncheckascii\n", {"2: checkascii: unknown key in [general] (a key of [checks])"}},
      {"[checks]\nkeepresult\n", {"2: keepresult: unknown key in [checks] (a key of [general])"}},
      {"[general]\n  numberfields 8\n", {"2: numberfields 8: a key starts in the first column (read as no key)"}},
      {"[general]\nnumberfields=8\n", {"2: numberfields=8: key joined to its value by \"=\" (a blank separates them)"}},
      {"[general]\nnumberfields = 8\n",
       {"2: numberfields = 8: key joined to its value by \"=\" (a blank separates them)"}},
      {"[checks]\ncheckascii=yes\n", {"2: checkascii=yes: key joined to its value by \"=\" (a blank separates them)"}},
      {"[checks]\ncheckasci=1\n",
       {"2: checkasci=1: key joined to its value by \"=\" (a blank separates them); checkasci: unknown key "
        "(checkascii?)"}},
      {"[general]\nnumberfields eight\n", {"2: numberfields: eight is not a number (read as 0)"}},
      {"[general]\nnumberfields 8x\n", {"2: numberfields: 8x is not a number (read as 8)"}},
      {"[general]\nnumberfields ; eight\n", {"2: numberfields: ; eight is not a number (read as 0)"}},
      {"[general]\nnumberfieldmax 99999999999\n",
       {"2: numberfieldmax: 99999999999 is beyond the 32-bit range (read as 2147483647)"}},
      {"[general]\nnumberfields\n", {"2: numberfields: no value (8 stays)"}},
      {"[general]\nnumberfields 300\n", {"2: numberfields: 300 is held to 256"}},
      {"[general]\nresultrange all\n", {"2: resultrange: all is no zone[:region[:host[:hub]]]"}},
      {"[general]\nresultrange 2:24:1:2:3\n", {"2: resultrange: 2:24:1:2:3 is no zone[:region[:host[:hub]]]"}},
      {"[general]\nkeepresult no\n",
       {"2: keepresult: takes no value, no is ignored (keepresult is on; comment the key out to switch it off)"}},
      {"[checks]\ncheckascii off ; a note\n",
       {"2: checkascii: takes no value, off is ignored (checkascii is on; comment the key out to switch it off)"}},
      {"[checks]\ncheckredundanthub sysop,phon phones\n",
       {"2: checkredundanthub: phon is no field (node, location, sysop, phone, baud, flag), ignored",
        "2: checkredundanthub: phones is no field (node, location, sysop, phone, baud, flag), read as phone"}},
      {"[baud rates]\n300, 1200\n", {"2: [baud rates]: item \" 1200\" holds a blank and matches nothing"}},
      {"[accepted]\n2:240/5 Unknown user flag my\n\n2:240\n2:240 Unknown\n",
       {"4: [accepted]: 2:240: an address pattern and a text are needed",
        "5: [accepted]: address 2:240 is no zone:net/node pattern"}},
      {"[rules]\nif keyword(hub) then flag(CM)\n",
       {"2: incorrect rule (no blank after the consequence kind \"flag\"): if keyword(hub) then flag(CM)"}},
      {"[rules]\n; a note\n  if kind(x) then flag (CM)  \n",
       {"3: incorrect rule (unknown condition kind \"kind\"): if kind(x) then flag (CM)"}},
  };
  for (const Case& c : cases) {
    // Names the configuration text in a failure, also in one raised inside checktext; the cases
    // have no other label.
    SCOPED_TRACE(c.text);
    EXPECT_EQ(problems(checktext(c.text).check), c.problems);
  }
}

TEST(ConfigCheck, ProblemsInLineOrderWhateverTheReadingOrder) {
  // [rules] and the list sections are read after [checks], wherever they stand.
  const Checked c =
      checktext("[rules]\nif x\n[modem flags]\nV34, V32\n[checks]\ncheckasci\n[general]\nnumberfields=8\n[bogus]\n");
  // The item appears as " v32" though the text has V32: checklistitems quotes what it is given,
  // and the reader has lowercased the line by then.
  EXPECT_EQ(problems(c.check), (Strings{
                                   "2: incorrect rule (no \"(\" after the condition kind): if x",
                                   "4: [modem flags]: item \" v32\" holds a blank and matches nothing",
                                   "6: checkasci: unknown key (checkascii?)",
                                   "8: numberfields=8: key joined to its value by \"=\" (a blank separates them)",
                                   "9: [bogus]: unknown section, not read",
                               }));
  // Counts broken rules alone; the other four problems don't enter the returned number.
  EXPECT_EQ(c.incorrectrules, 1);
}

// Covers what the record holds besides problems. The text starts with a comment line, so a header
// number that ignored comments would come out one too low.
TEST(ConfigCheck, SectionsWithTheirLinesAndCountsAndTheRulesRead) {
  const Checked c = checktext(
      "; head\n[general]\nkeepresult\nnumberfields 8\n[checks]\ncheckascii\n[baud rates]\n300,1200\n2400\n"
      "[phone placeholders]\n-Unpublished-,Unpublished\n[accepted]\n2:240/5 Unknown user flag my\n[rules]\n"
      "if keyword(hub) then flag (CM)\nbad\n  IF Keyword(Host) THEN Sysop or (Net Coordinator,Host*)\n");
  // Flattened to "header line count", so that one comparison covers all three fields and the order
  // of the sections.
  std::vector<std::string> sections;
  for (const SectionSeen& s : c.check.sections)
    sections.push_back(std::string(s.header) + " " + std::to_string(s.line) + " " + std::to_string(s.count));
  EXPECT_EQ(sections, (Strings{
                          "[general] 2 2",
                          "[checks] 5 1",
                          "[baud rates] 7 3",
                          "[modem flags] 0 0",
                          "[modem user flags] 0 0",
                          "[isdn flags] 0 0",
                          "[isdn user flags] 0 0",
                          "[internet flags] 0 0",
                          "[internet user flags] 0 0",
                          "[other flags] 0 0",
                          "[other user flags] 0 0",
                          "[phone placeholders] 10 2",
                          "[accepted] 12 1",
                          "[rules] 14 2",
                      }));
  // Fatal on purpose: the lines below index both rules, and going on with fewer would read past
  // the end of the vector.
  ASSERT_EQ(c.check.rules.size(), 2u);
  EXPECT_EQ(c.check.rules[0].line, 15);
  EXPECT_EQ(c.check.rules[0].text, "if keyword(hub) then flag (CM)");
  EXPECT_EQ(c.check.rules[1].line, 17);
  // The rule keeps its capitals, unlike the list item in the test above, but loses the two blanks
  // in front of it.
  EXPECT_EQ(c.check.rules[1].text, "IF Keyword(Host) THEN Sysop or (Net Coordinator,Host*)");
  EXPECT_EQ(problems(c.check), Strings{"16: incorrect rule (no \"if\" at the start): bad"});
  // A [general] switch comes before those of [checks], and numberfields is absent although it was
  // read, since it is a number and no switch.
  EXPECT_EQ(onswitchkeys(c.settings), (Strings{"keepresult", "checkascii"}));
}

// Reads one text twice, with a record and with none, and compares what a run goes by: log, count
// of broken rules, switches and lists.
TEST(ConfigCheck, ReadingAndLogAreTheSameWithoutTheNotes) {
  // The added lines give the check something to note in either case: a second [checks] counts as
  // written again, and in a first one checkasci is an unknown key.
  const std::string text =
      sourcefile("config/Zorvane.cfg") +
      "\n[checks]\ncheckasci\n[rules]\nif keyword(hub) then flag(CM)\nif area(2) then baud (300)\n";
  const Checked with = checktext(text);
  const Checked without = checktext(text, false);
  EXPECT_EQ(with.log, without.log);
  EXPECT_EQ(with.incorrectrules, without.incorrectrules);
  EXPECT_EQ(onswitchkeys(with.settings), onswitchkeys(without.settings));
  EXPECT_EQ(with.settings.phoneplaceholders.items, without.settings.phoneplaceholders.items);
  // Only the number of rules is compared here, whereas the lists are compared item by item.
  EXPECT_EQ(with.settings.rules.size(), without.settings.rules.size());
  EXPECT_EQ(with.settings.otherflags.items, without.settings.otherflags.items);
  // Shows that the second reading did go without a record; otherwise the comparison above would
  // prove nothing.
  EXPECT_TRUE(without.check.problems.empty() && without.check.sections.empty());
}

TEST(ConfigCheck, ShippedConfigurationHasNoProblem) {
  const Checked c = checktext(sourcefile("config/Zorvane.cfg"));
  EXPECT_EQ(problems(c.check), Strings{});
  // These two expectations pin the file's contents, so a new placeholder or an active [accepted]
  // line there means a change here.
  EXPECT_EQ(c.settings.phoneplaceholders.items, Strings{"-unpublished-"});
  EXPECT_TRUE(c.settings.accepted.lines.empty());
}
