/*
 * Runs the nodelist checks over small files written for each case and compares the finding texts
 * and log notices, in order, with the expected ones. ListRun plays the part of the main loop, from
 * reading the lines to finishlistintegrity, and runcases drives it through a table. Expected CRCs
 * come from rulecrc, a separate bitwise calculation, so a mistake in the checked CRC code cannot
 * hide in the expectation. The last test skips files and findings: it compares the state built
 * line by line with the one joined from pieces.
 */
#include "checks/listintegrity.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/textfile.h"
#include "testsupport/workfiles.h"

namespace {

using Strings = std::vector<std::string>;

// The CRC by its rule, bit by bit, over the text with every line end
// written as CR LF.
std::uint16_t rulecrc(const std::string& text) {
  // A CR is put only before an LF that lacks one, so text with LF ends and text with CR LF ends
  // give the same CRC. A last line without a line end gets none, as in checklistline.
  std::string crlf;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) crlf += '\r';
    crlf += text[i];
  }
  unsigned crc = 0;
  for (const char c : crlf) {
    // The cast to unsigned char keeps a byte above 0x7f from being sign-extended into the upper
    // bits.
    crc ^= static_cast<unsigned>(static_cast<unsigned char>(c)) << 8;
    // The bit shifted out at the top decides whether 0x1021 is XORed in, and the mask keeps 16
    // bits. A single byte 0x01 starts as 0x0100, is 0x8000 after seven shifts, and the eighth
    // leaves 0x1021.
    for (int bit = 0; bit < 8; ++bit) crc = ((crc & 0x8000) != 0 ? (crc << 1) ^ 0x1021 : crc << 1) & 0xffff;
  }
  return static_cast<std::uint16_t>(crc);
}

// The parts agree with each other: 31 + 28 + 31 + 9 = 99, and April 9, 1999 was a Friday. Cases
// that use this line under the name nodelist.099 therefore get no finding from the day number
// check.
const std::string friday = ";A Test Nodelist for Friday, April 9, 1999 -- Day number 099";
// Ends in CR LF throughout and has no trailing blanks, so findings about line ends come only from
// what a case adds.
const std::string body =
    ";S A list made by the test.\r\n"
    ";\r\n"
    "Zone,1,Zone_One,Somewhere,Alice,1-555-555-0100,300,CM\r\n"
    ",1,Node_One,Somewhere,Bob,1-555-555-0101,300,CM\r\n";

// The identification line head with the CRC of rest as its number, then
// rest; the Ctrl-Z is the caller's.
std::string withcrc(const std::string& head, const std::string& rest) {
  return head + " : " + std::to_string(rulecrc(rest)) + "\r\n" + rest;
}

// Runs the checks over a file as the main loop does: every line fed, the
// date read from the first, finished with the reader's end of the text.
struct ListRun {
  TestFiles t;
  Settings settings = defaultsettings();
  Strings findings;  // the texts of the records, position checked
  Strings log;
  std::int32_t today = 0;

  // All three checks are on by default, so a case also shows that the other checks stay silent.
  // Tests of a single switch turn the rest off before run.
  ListRun() { settings.checkcrc = settings.checkdaynumber = settings.checklineends = true; }

  void run(const std::string& name, const std::string& text) {
    TextReader reader;
    // A failed ASSERT leaves run, not the calling test; the caller then compares against empty
    // findings.
    ASSERT_TRUE(reader.open(t.writefile(name, text)));
    ListIntegrityState state;
    NodelistDate date;
    std::string line;
    bool first = true;
    while (reader.readline(line)) {
      // date.idline stays empty when the first line is no identification line, and finishdaynumber
      // takes just that as its sign for "No date".
      if (first && isidline(line.substr(0, idlinemax))) {
        date.idline = line.substr(0, idlinemax);
        readidline(date);
      }
      first = false;
      // Takes the full line, not the part cut to idlinemax, since the CRC and the trailing blanks
      // need its real end. The line end belongs to the line just read, so it is asked for before
      // the next readline.
      checklistline(state, settings, line, reader.lastlineend());
    }
    // Asked for only after the loop, when the reader has come to the end of the text.
    const TextEnd end{reader.endedatctrlz(), reader.bytesafterctrlz()};
    // The name goes in with its directory, so every run also depends on the path being cut down to
    // its last part.
    finishlistintegrity(state, settings, date, t.dir() + name, end, t.findings, t.log, today);
    for (const std::string& record : t.resultlines()) {
      // The position of no entry: every number and the keyword 0.
      EXPECT_EQ(record.substr(0, 14), "0:0:0:0:0/0/0 ") << record;
      // What is left is message, blank and detail. A finding with an empty detail therefore ends
      // in a blank, as in "Dated 15 days after today. ".
      findings.push_back(record.substr(14));
    }
    // "*  DD.MM.YYYY HH:MM:SS " before the message.
    for (const std::string& l : t.loglines()) log.push_back(l.substr(23));
  }
};

// log is empty unless a case names it, so a text without a Ctrl-Z has to list the notice it
// causes. That is why nearly all texts end in \x1a.
struct Case {
  const char* what;
  std::string name;
  std::string text;
  Strings findings;
  Strings log = {};
};

void runcases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new ListRun for each case keeps findings, log and files of one case out of the next.
    ListRun r;
    r.run(c.name, c.text);
    EXPECT_EQ(r.findings, c.findings);
    EXPECT_EQ(r.log, c.log);
  }
}

}  // namespace

// Covers how the number is written, which bytes count, and what is said when the two differ. In
// the case of one changed byte, offset 40 of body is the first "o" of "Zone_One": the length stays
// the same, only the CRC tells. The number 1234567 is above 65535 and has to come out as a
// mismatch with its digits unchanged. A first line that is no identification line gives one
// finding from each of two checks, and no separate one about the day number.
TEST(ListIntegrity, Crc) {
  const std::string good = withcrc(friday, body);
  // The number is computed as if these lines ended in CR LF. The case then expects the line end
  // finding alone, which shows that LF ends do not spoil the CRC.
  const std::string lf = withcrc(friday, ";S LF line ends.\n,2,N,L,S,1-1-1,300,CM\n");
  const std::uint16_t crc = rulecrc(body);
  runcases({
      {"the number fits", "nodelist.099", good + "\x1a", {}},
      {"written with leading zeros",
       "nodelist.099",
       friday + " : 0" + std::to_string(crc) + "\r\n" + body + "\x1a",
       {}},
      {"no blank before the number", "nodelist.099", friday + ":" + std::to_string(crc) + "\r\n" + body + "\x1a", {}},
      {"LF line ends count as CR LF",
       "nodelist.099",
       lf + "\x1a",
       {"Not ended by CR LF: 2 lines, the first is line 2."}},
      {"the last line without line end counts without one",
       "nodelist.099",
       withcrc(friday, ";S\r\n,2,N") + "\x1a",
       {"Not ended by CR LF: line 3."}},
      {"nothing after the Ctrl-Z counts",
       "nodelist.099",
       good + "\x1a" + ",3,N,L,S,1-1-1,300,CM\r\n",
       {"Text after the Ctrl-Z: 23 bytes."}},
      {"the list of the week before plus one line",
       "nodelist.099",
       good + ",2,Node_Two,Somewhere,Carol,1-555-555-0102,300,CM\r\n\x1a",
       {"CRC mismatch: the identification line says " + std::to_string(crc) + ", the list has " +
        std::to_string(rulecrc(body + ",2,Node_Two,Somewhere,Carol,1-555-555-0102,300,CM\r\n")) + "."}},
      {"one byte changed",
       "nodelist.099",
       friday + " : " + std::to_string(crc) + "\r\n" + body.substr(0, 40) + "X" + body.substr(41) + "\x1a",
       {"CRC mismatch: the identification line says " + std::to_string(crc) + ", the list has " +
        std::to_string(rulecrc(body.substr(0, 40) + "X" + body.substr(41))) + "."}},
      {"a number too large for a CRC",
       "nodelist.099",
       friday + " : 1234567\r\n" + body + "\x1a",
       {"CRC mismatch: the identification line says 1234567, the list has " + std::to_string(crc) + "."}},
      {"no number", "nodelist.099", friday + "\r\n" + body + "\x1a", {"No CRC in the identification line."}},
      {"not a number", "nodelist.099", friday + " : 12x\r\n" + body + "\x1a", {"No CRC in the identification line."}},
      {"no identification line",
       "nodelist.099",
       ";S No identification line.\r\n" + body + "\x1a",
       {"No CRC in the identification line.", "No date in the identification line."}},
  });
}

// Holds day number, date, weekday and file name against each other, with cases where just one of
// them is off. Number 100 in nodelist.100 fits the name but not April 9, so only the date speaks
// up. February 30 has number 061 in nodelist.061, which leaves the invalid date as the single
// finding. April 16 is 31 + 28 + 31 + 16 = 106, so those cases differ only in how the date is
// written. In leap years February 29 is day 31 + 29 = 60 and December 31 day 366.
TEST(ListIntegrity, DayNumberDateWeekdayAndFileName) {
  // The CRC is over body only, so it is right for whatever head a case passes, and the findings
  // are those of the day number check.
  const auto list = [](const std::string& head) { return withcrc(head, body) + "\x1a"; };
  runcases({
      {"everything fits", "nodelist.099", list(friday), {}},
      {"a leap day", "nodelist.060", list(";A Net for Tuesday, February 29, 2000 -- Day number 060"), {}},
      {"the last day of a leap year",
       "NODELIST.366",
       list(";A Net for Sunday, December 31, 2000 -- Day number 366"),
       {}},
      {"the day number of another date",
       "nodelist.100",
       list(";A Net for Friday, April 9, 1999 -- Day number 100"),
       {"Day number 100 does not match the date April 9, 1999 (day 99)."}},
      {"the weekday of another date",
       "nodelist.099",
       list(";A Net for Thursday, April 9, 1999 -- Day number 099"),
       {"Weekday Thursday does not match the date April 9, 1999 (a Friday)."}},
      {"a weekday that is no English weekday",
       "nodelist.099",
       list(";A Net for Freitag, April 9, 1999 -- Day number 099"),
       {"Weekday Freitag does not match the date April 9, 1999 (a Friday)."}},
      {"the file named for another day",
       "tqwnet.226",
       list(";A tqwnet Nodelist for Friday, July 17, 2026 -- Day number 198"),
       {"Day number 198 does not match the file name tqwnet.226."}},
      {"all three at once",
       "nodelist.101",
       list(";A Net for Monday, April 9, 1999 -- Day number 100"),
       {"Day number 100 does not match the date April 9, 1999 (day 99).",
        "Weekday Monday does not match the date April 9, 1999 (a Friday).",
        "Day number 100 does not match the file name nodelist.101."}},
      {"a name without three digits is not compared", "nodelist.txt", list(friday), {}},
      {"four digits are not a day number either", "nodelist.0099", list(friday), {}},
      {"a plain name", "NODELIST", list(friday), {}},
      {"no day number",
       "nodelist.099",
       list(";A Net for Friday, April 9, 1999"),
       {"No day number in the identification line."}},
      {"no date",
       "nodelist.099",
       list(";A Net for Friday, Avril 9, 1999 -- Day number 099"),
       {"No date in the identification line."}},
      // The date without the weekday before it is not read, but it is there.
      {"a date without its weekday",
       "nodelist.106",
       list(";A Net for April 16, 1999 -- Day number 106"),
       {"No weekday in the identification line."}},
      {"a date without its weekday right after the ;A",
       "nodelist.106",
       list(";A April 16, 1999 -- Day number 106"),
       {"No weekday in the identification line."}},
      {"a month name but no day before the comma",
       "nodelist.106",
       list(";A Net for Friday April, 1999 -- Day number 106"),
       {"No date in the identification line."}},
      {"a day but no month name before it",
       "nodelist.106",
       list(";A Net for Avril 16, 1999 -- Day number 106"),
       {"No date in the identification line."}},
      {"a date that does not exist",
       "nodelist.061",
       list(";A Net for Friday, February 30, 2026 -- Day number 061"),
       {"No valid date in the identification line."}},
      {"the file name is still compared without a date",
       "nodelist.062",
       list(";A Net for Friday, Avril 9, 1999 -- Day number 099"),
       {"No date in the identification line.", "Day number 99 does not match the file name nodelist.062."}},
  });
}

TEST(ListIntegrity, ListDatedTooFarAheadOfToday) {
  // The arguments are day, month, year. It is the day count of the date in friday, so the cases
  // below can give today as a distance from it.
  const std::int32_t listday = daycount(9, 4, 1999);
  // The limit is tried from both sides: listday - 14 is silent and listday - 15 is the first to be
  // reported. A today of 0 turns the comparison off; without that rule the list would seem dated
  // thousands of days ahead.
  const struct {
    const char* what;
    std::int32_t today;
    Strings findings;
  } cases[] = {
      {"today not known", 0, {}},
      {"dated today", listday, {}},
      {"an old list", listday + 300, {}},
      {"two weeks ahead, as lists are made", listday - 14, {}},
      {"one day more", listday - 15, {"Dated 15 days after today. "}},
      {"a year ahead", listday - 365, {"Dated 365 days after today. "}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ListRun r;
    r.today = c.today;
    r.run("nodelist.099", withcrc(friday, body) + "\x1a");
    EXPECT_EQ(r.findings, c.findings);
  }
  // Only a list with a date is dated ahead, and only under its switch.
  ListRun undated;
  // 100 days is far beyond the limit, so a list whose date could be read would be reported. Here
  // "Avril" leaves the date unread, and only that is told.
  undated.today = listday - 100;
  undated.run("nodelist.099", withcrc(";A Net for Friday, Avril 9, 1999 -- Day number 099", body) + "\x1a");
  EXPECT_EQ(undated.findings, Strings{"No date in the identification line."});
  ListRun off;
  // The same distance with a readable date: silence now comes from the switch alone.
  off.settings.checkdaynumber = false;
  off.today = listday - 100;
  off.run("nodelist.099", withcrc(friday, body) + "\x1a");
  EXPECT_EQ(off.findings, Strings{});
}

TEST(ListIntegrity, LineEndsTrailingBlanksAndTheEndOfTheText) {
  const std::string good = withcrc(friday, body);
  runcases({
      {"every line CR LF and a Ctrl-Z", "nodelist.099", good + "\x1a", {}},
      {"one LF line",
       "nodelist.099",
       withcrc(friday, ";S one\r\n;S two\n;S three\r\n") + "\x1a",
       {"Not ended by CR LF: line 3."}},
      {"every line LF",
       "nodelist.099",
       withcrc(friday, ";S one\n;S two\n") + "\x1a",
       {"Not ended by CR LF: 2 lines, the first is line 2."}},
      {"the last line without line end before the Ctrl-Z",
       "nodelist.099",
       withcrc(friday, ";S one\r\n;S two") + "\x1a",
       {"Not ended by CR LF: line 3."}},
      {"trailing blanks and tabs",
       "nodelist.099",
       withcrc(friday, ";S one\r\n;S two \r\n;S three\r\n;S four\t\r\n \r\n") + "\x1a",
       {"Trailing blanks: 3 lines, the first is line 3."}},
      {"a blank inside a line is not trailing", "nodelist.099", withcrc(friday, ";S o n e\r\n") + "\x1a", {}},
      {"a line end after the Ctrl-Z", "nodelist.099", good + "\x1a\r\n", {"Text after the Ctrl-Z: 2 bytes."}},
      {"a second Ctrl-Z", "nodelist.099", good + "\x1a\x1a", {"Text after the Ctrl-Z: 1 byte."}},
      {"no Ctrl-Z is a notice", "nodelist.099", good, {}, {"No Ctrl-Z at the end of the nodelist. "}},
      {"an empty file",
       "nodelist.099",
       "",
       {"No CRC in the identification line.", "No date in the identification line."},
       {"No Ctrl-Z at the end of the nodelist. "}},
  });
}

TEST(ListIntegrity, EachSwitchGivesOnlyItsOwnFindings) {
  // Wrong in every way: CRC, day number, weekday, file name, line ends,
  // blanks, text after the Ctrl-Z.
  const std::string text = ";A Net for Monday, April 9, 1999 -- Day number 100 : 1\n;S x \n\x1a\r\n";
  // A pointer to the member picks the one switch to turn on, so the same text runs under each
  // check in turn. The CRC expected covers \";S x \" and its line end, neither the first line nor
  // what follows the Ctrl-Z.
  struct Switch {
    bool Settings::*field;
    Strings findings;
  } switches[] = {
      {&Settings::checkcrc,
       {"CRC mismatch: the identification line says 1, the list has " + std::to_string(rulecrc(";S x \n")) + "."}},
      {&Settings::checkdaynumber,
       {"Day number 100 does not match the date April 9, 1999 (day 99).",
        "Weekday Monday does not match the date April 9, 1999 (a Friday).",
        "Day number 100 does not match the file name nodelist.101."}},
      {&Settings::checklineends,
       {"Not ended by CR LF: 2 lines, the first is line 1.", "Trailing blanks: line 2.",
        "Text after the Ctrl-Z: 2 bytes."}},
  };
  for (const Switch& s : switches) {
    ListRun r;
    // Undoes what the constructor of ListRun switched on, before the one field is set.
    r.settings.checkcrc = r.settings.checkdaynumber = r.settings.checklineends = false;
    r.settings.*s.field = true;
    r.run("nodelist.101", text);
    EXPECT_EQ(r.findings, s.findings);
  }
  // With all switches off even the notice about the missing Ctrl-Z is not logged, as it belongs to
  // the line end check.
  ListRun off;
  off.settings.checkcrc = off.settings.checkdaynumber = off.settings.checklineends = false;
  off.run("nodelist.101", ";S No identification line, LF, no Ctrl-Z \n");
  EXPECT_TRUE(off.findings.empty());
  EXPECT_TRUE(off.log.empty());
}

namespace {

// A list's lines after the first taken apart at any cut, each run of lines
// into a piece of its own, and the pieces joined in order: the state of
// the lines checked one by one, whichever checks are on.
TEST(ListIntegrity, PiecesJoinedInOrderGiveTheLinesOneByOne) {
  const struct {
    std::string line;
    LineEnd end;
  } lines[] = {
      {friday + " : 12345", LineEnd::crlf},
      {";S A comment", LineEnd::crlf},
      {"Zone,1,Zone_One,Somewhere,Alice,1-555-555-0100,300,CM", LineEnd::lf},
      {",1,Node_One,Somewhere,Bob,1-555-555-0101,300,CM ", LineEnd::crlf},
      {"", LineEnd::crlf},
      {",2,Node_Two,Somewhere,Carol,1-555-555-0102,300,CM\t", LineEnd::lf},
      {",3,Node_Three,Somewhere,Dave,1-555-555-0103,300,CM", LineEnd::none},
  };
  const std::size_t count = std::size(lines);
  // With both switches off the functions return before counting, so lines has to stay 0 on both
  // sides.
  for (const bool crc : {false, true}) {
    for (const bool ends : {false, true}) {
      Settings settings = defaultsettings();
      settings.checkcrc = crc;
      settings.checklineends = ends;
      ListIntegrityState whole;
      for (const auto& l : lines) checklistline(whole, settings, l.line, l.end);
      // Every way of cutting the lines after the first into two or three pieces.
      for (std::size_t first = 1; first <= count; ++first) {
        for (std::size_t second = first; second <= count; ++second) {
          ListIntegrityState joined;
          // The first line goes in directly: it sets idline, without which joinlistpiece would
          // leave the CRC at 0.
          checklistline(joined, settings, lines[0].line, lines[0].end);
          for (const auto& [from, to] :
               {std::pair{std::size_t{1}, first}, std::pair{first, second}, std::pair{second, count}}) {
            ListPiece piece;
            // Each piece starts from a fresh ListPiece and knows nothing of the lines before it,
            // as if it were filled on another thread.
            for (std::size_t i = from; i < to; ++i) checkpieceline(piece, settings, lines[i].line, lines[i].end);
            joinlistpiece(joined, settings, piece);
          }
          // Names the cut and the switches in a failure message, which the loops would otherwise
          // leave unknown.
          const std::string cut =
              std::to_string(first) + "/" + std::to_string(second) + (crc ? " crc" : "") + (ends ? " ends" : "");
          EXPECT_EQ(joined.lines, whole.lines) << cut;
          EXPECT_EQ(joined.crc, whole.crc) << cut;
          EXPECT_EQ(joined.notcrlf, whole.notcrlf) << cut;
          EXPECT_EQ(joined.firstnotcrlf, whole.firstnotcrlf) << cut;
          EXPECT_EQ(joined.trailingblanks, whole.trailingblanks) << cut;
          EXPECT_EQ(joined.firsttrailingblanks, whole.firsttrailingblanks) << cut;
        }
      }
      if (crc) {
        // Equal CRCs prove little if both were left at 0, so the CRC must have moved.
        EXPECT_NE(whole.crc, 0);
      }
      if (ends) {
        // The two LF lines and the last one without a line end; this shows that the counts
        // compared above were really kept.
        EXPECT_EQ(whole.notcrlf, 3);
      }
    }
  }
}

}  // namespace
