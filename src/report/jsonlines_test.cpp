// One finding and the summary as JSON lines, to the byte.
#include "report/jsonlines.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The items' texts, kept for the whole test program.
ItemText kept(std::string_view text) {
  static ItemTextArena arena;
  return arena.keep(text);
}

// The item of the record writeerror writes.
ReportItem item(EntryPosition p, const std::string& message, const std::string& detail, std::int64_t line,
                const std::string& check) {
  ReportItem i;
  i.position = p;
  i.text = kept(message + " " + detail);
  i.messagesize = message.size();
  i.line = line;
  i.check = kept(check);
  return i;
}

}  // namespace

TEST(JsonFinding, KeysInTheirOrderAndTextsEscaped) {
  EntryPosition p{Level::none, Keyword::hub, 2, 24, 240, 100, 240, 100};
  EXPECT_EQ(
      jsonfinding(item(p, "No entry in Hub redundant to Hub.", "", 17, "checkredundanthub")),
      "{\"zone\":2,\"region\":24,\"host\":240,\"hub\":100,\"net\":240,\"node\":100,\"keyword\":\"hub\",\"line\":17,"
      "\"check\":\"checkredundanthub\",\"message\":\"No entry in Hub redundant to Hub.\",\"detail\":\"\"}");
  // No line: no key. Every control character escaped, DEL and 128..159
  // too; the other bytes above 127 as Latin-1.
  p.keyword = Keyword::node;
  EXPECT_EQ(jsonfinding(item(p, "Unknown normal flag", std::string("\"\\\t\x01\x7F\x80\x9F\xA0\xE4\xFF", 10), 0,
                             "checknormalflags")),
            "{\"zone\":2,\"region\":24,\"host\":240,\"hub\":100,\"net\":240,\"node\":100,\"keyword\":\"node\","
            "\"check\":\"checknormalflags\",\"message\":\"Unknown normal flag\","
            "\"detail\":\"\\\"\\\\\\t\\u0001\\u007f\\u0080\\u009f\xC2\xA0\xC3\xA4\xC3\xBF\"}");
  // A message of blanks and a detail of blanks stay apart.
  EXPECT_NE(
      jsonfinding(item(p, "3", "Weeks hold", 4, "checkholddown")).find("\"message\":\"3\",\"detail\":\"Weeks hold\""),
      std::string::npos);
}

TEST(JsonFinding, ListAsAWholeHasNoPosition) {
  // Of the list, whatever the position holds: it is no entry.
  const EntryPosition list{};
  EXPECT_EQ(jsonfinding(item(list, "No CRC", "in the identification line.", 0, "checkcrc")),
            "{\"keyword\":\"list\",\"check\":\"checkcrc\",\"message\":\"No CRC\",\"detail\":\"in the "
            "identification line.\"}");
  EXPECT_EQ(jsonfinding(item(list, "Trailing blanks:", "line 3.", 0, "checklineends"), true),
            "{\"keyword\":\"list\",\"check\":\"checklineends\",\"message\":\"Trailing blanks:\",\"detail\":"
            "\"line 3.\",\"new\":false,\"since\":null}");
}

TEST(JsonFinding, NewAndSinceWithTheComparison) {
  const EntryPosition p{Level::none, Keyword::node, 2, 24, 240, 0, 240, 5};
  ReportItem i = item(p, "Empty phone field.", "", 9, "checkphonefieldempty");
  const std::string head =
      "{\"zone\":2,\"region\":24,\"host\":240,\"hub\":0,\"net\":240,\"node\":5,\"keyword\":"
      "\"node\",\"line\":9,\"check\":\"checkphonefieldempty\",\"message\":\"Empty phone field.\","
      "\"detail\":\"\"";
  i.since = 20261204;
  EXPECT_EQ(jsonfinding(i), head + "}");
  EXPECT_EQ(jsonfinding(i, true), head + ",\"new\":false,\"since\":\"2026-12-04\"}");
  i.isnew = true;
  i.since = 20270101;
  EXPECT_EQ(jsonfinding(i, true), head + ",\"new\":true,\"since\":\"2027-01-01\"}");
  // First seen on a list without a readable date.
  for (const std::int32_t undated : {0, 20261200, 20260018, 99999999}) {
    i.since = undated;
    EXPECT_EQ(jsonfinding(i, true), head + ",\"new\":true,\"since\":null}") << undated;
  }
}

TEST(JsonSummary, TheListItsDateAndTheCounts) {
  JsonSummary summary;
  summary.nodelistpath = "/fido/nodelist.352";
  summary.date.idline = ";A Net Nodelist for Friday, December 18, 2026 -- Day number 352 : 1";
  summary.date.year = 2026;
  summary.date.month = 12;
  summary.date.day = 18;
  summary.date.daynumber = 352;
  summary.total = 15;
  EXPECT_EQ(jsonsummary(summary, 15),
            "{\"summary\":true,\"nodelist\":\"/fido/nodelist.352\",\"idline\":\";A Net Nodelist for Friday, December "
            "18, 2026 -- Day number 352 : 1\",\"date\":\"2026-12-18\",\"daynumber\":352,\"total\":15,\"listed\":15}");
  // Without an identification line there is no date; a range is named.
  summary.date = NodelistDate{};
  summary.nodelistpath = "n\xE4.1";
  summary.range = "2:0:240:0";
  EXPECT_EQ(jsonsummary(summary, 3),
            "{\"summary\":true,\"nodelist\":\"n\xC3\xA4.1\",\"idline\":null,\"date\":null,\"daynumber\":null,"
            "\"range\":\"2:0:240:0\",\"total\":15,\"listed\":3}");
}

// The entry comes last, escaped like the texts, on the item that has one
// alone: the next item without one carries none.
TEST(JsonFinding, EntryLastOnlyWhereGiven) {
  const EntryPosition p{Level::none, Keyword::node, 2, 24, 240, 0, 240, 5};
  const std::string line = ",5,M\xFCnchen\tBBS,Town,Sysop,49-1,300,CM,V52B";
  ReportItem withentry = item(p, "Unknown normal flag", "v52b", 9, "checknormalflags");
  withentry.entry = ItemText::viewing(line);
  const ReportItem without = item(p, "Duplicate AKA.", "", 9, "checkduplicateaka");
  const std::string expected =
      "\"detail\":\"v52b\",\"new\":true,\"since\":null,\"entry\":\",5,M\xC3\xBCnchen\\tBBS,Town,Sysop,49-1,300,CM,"
      "V52B\"}";
  withentry.isnew = true;
  const std::string first = jsonfinding(withentry, true);
  EXPECT_TRUE(first.ends_with(expected)) << first;
  std::vector<ReportItem> items{withentry, without};
  JsonSummary summary;
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  ASSERT_TRUE(writejsonlines(file, items, summary));
  std::rewind(file);
  std::string written(4096, '\0');
  written.resize(std::fread(written.data(), 1, written.size(), file));
  std::fclose(file);
  const std::size_t second = written.find('\n') + 1;
  EXPECT_EQ(written.substr(0, second - 1), jsonfinding(withentry));
  EXPECT_EQ(written.substr(second, written.find('\n', second) - second), jsonfinding(without));
  EXPECT_EQ(jsonfinding(without).find("entry"), std::string::npos);
}
