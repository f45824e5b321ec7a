#include "config/flagtable.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>

#include "config/settings.h"

namespace {

ConfigList listof(std::initializer_list<const char*> items) {
  ConfigList list;
  for (const char* item : items) list.add(item);
  return list;
}

constexpr std::uint8_t other = flaglistbit(&Settings::otherflags);
constexpr std::uint8_t modem = flaglistbit(&Settings::modemflags);
constexpr std::uint8_t isdn = flaglistbit(&Settings::isdnflags);
constexpr std::uint8_t internet = flaglistbit(&Settings::internetflags);
constexpr std::uint8_t otheruser = flaglistbit(&Settings::otheruserflags);

Settings indexed(bool casesensitive) {
  Settings s;
  s.checkcasesensitive = casesensitive;
  s.otherflags = listof({"cm", "tflag", "#??", "ibn:1"});
  s.modemflags = listof({"v34", "cm", "v3?"});
  s.isdnflags = listof({"x75", "isdn*"});
  s.internetflags = listof({"ibn", "ibn:*", "ip:*", "ina:*", "ina:aaaaaaaa-middle-bbbbbbbb"});
  s.otheruserflags = listof({"enc", "*"});
  indexflaglists(s);
  return s;
}

// What the lists know of each flag, whether the table holds its text or
// only its patterns do.
TEST(FlagTable, ListsOfExactPatternAndTFlagTexts) {
  const Settings s = indexed(false);
  const std::pair<const char*, std::uint8_t> cases[] = {
      {"cm", other | modem | otheruser},        // two exact items, and "*"
      {"v34", modem | otheruser},               // exact and "v3?"
      {"v35", modem | otheruser},               // "v3?" alone
      {"v345", otheruser},                      // "v3?" wants three characters
      {"x75", isdn | otheruser},                // exact
      {"isdn", isdn | otheruser},               // the text before "*" whole
      {"isdnx", isdn | otheruser},              // longer
      {"isd", otheruser},                       // shorter
      {"ibn", internet | otheruser},            // exact, not "ibn:*"
      {"ibn:", internet | otheruser},           // "ibn:*" with nothing after it
      {"ibn:1", other | internet | otheruser},  // exact in one list, "ibn:*" in another
      {"ibn:24555", internet | otheruser},
      {"ip:host", internet | otheruser},
      {"#02", other | otheruser},
      {"#0", otheruser},
      {"tab", other | otheruser},  // "tflag"
      {"tyz", otheruser},          // no Y or Z in a T flag
      {"Tab", otheruser},          // the case counts for the T
      {"ina:aaaaaaaa-middle-bbbbbbbb", internet | otheruser},
      {"ina:aaaaaaaa-mIddle-bbbbbbbb", internet | otheruser},  // through "ina:*" alone
      {"", otheruser},
  };
  for (const auto& [flag, lists] : cases) EXPECT_EQ(flaglistsof(s.flagtable, flag), lists) << flag;
  // No "*" item: an unknown flag is known by no list.
  Settings none = indexed(false);
  none.otheruserflags = listof({"enc"});
  indexflaglists(none);
  EXPECT_EQ(flaglistsof(none.flagtable, "zzz"), 0);
  EXPECT_EQ(flaglistsof(none.flagtable, "ina:aaaaaaaa-mIddle-bbbbbbbb"), internet);
  EXPECT_EQ(flaglistsof(none.flagtable, "ina:aaaaaaaa-middle-bbbbbbbb"), internet);

  const Settings upper = indexed(true);
  EXPECT_EQ(flaglistsof(upper.flagtable, "Tab"), other | otheruser);
  EXPECT_EQ(flaglistsof(upper.flagtable, "tab"), otheruser);
}

TEST(FlagTable, RuleFlagValuesTakeTheFirstNumbers) {
  Settings s;
  s.modemflags = listof({"v34", "v32"});
  Rule rule;
  rule.conditionkind = RuleKind::flag;
  rule.conditionvalue = "cm";
  rule.consequencekind = RuleKind::flag;
  rule.values = {"v34", "x*", "xa"};
  s.rules = {rule};
  indexflaglists(s);
  const auto numberof = [&s](std::string_view text) {
    const FlagSlot* slot = findflagslot(s.flagtable, text);
    return slot == nullptr ? -1 : static_cast<int>(slot->number) - 1;
  };
  EXPECT_EQ(numberof("cm"), 0);
  EXPECT_EQ(numberof("v34"), 1);
  EXPECT_EQ(numberof("xa"), 2);
  EXPECT_EQ(numberof("v32"), 3);
  EXPECT_EQ(numberof("x*"), -1);  // a pattern is no flag text
  EXPECT_EQ(findflagslot(s.flagtable, "v34")->lists, modem);
  EXPECT_EQ(findflagslot(s.flagtable, "cm")->lists, 0);
}

// Thousands of texts, some longer than a slot's key, each found again
// with its own number, and texts beside them not found.
TEST(FlagTable, GrowsAndTellsLongTextsWithTheSameEnds) {
  FlagTable table;
  std::vector<std::string> texts;
  for (int i = 0; i < 3000; ++i) {
    texts.push_back("f" + std::to_string(i));
    texts.push_back("ina:host-" + std::to_string(i) + "-of-the-same.example.net");
  }
  for (const std::string& text : texts) addflagtext(table, text).lists = 1;
  EXPECT_EQ(table.texts.size(), texts.size());
  EXPECT_LE(table.texts.size() * 2, table.slots.size());
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const FlagSlot* slot = findflagslot(table, texts[i]);
    ASSERT_NE(slot, nullptr) << texts[i];
    EXPECT_EQ(slot->number, i + 1) << texts[i];
  }
  EXPECT_EQ(&addflagtext(table, "f7"), findflagslot(table, "f7"));
  EXPECT_EQ(table.texts.size(), texts.size());
  for (const char* absent :
       {"f3000", "f", "", "ina:host-1-of-the-same.example.nex", "ina:host-12-of-the-same.example.ne"})
    EXPECT_EQ(findflagslot(table, absent), nullptr) << absent;
}

// A flag's key is its first 16 bytes with zeros behind its end, whether
// it is read from the text alone or with the 16 bytes from its start
// readable: every size up to beyond the key's, at every place in a buffer.
TEST(FlagTable, KeyIsTheTextsFirstBytesEitherWay) {
  std::string buffer;
  for (int i = 0; i < 64; ++i) buffer += static_cast<char>(i * 37 + 1);
  for (std::size_t size = 0; size <= 24; ++size) {
    for (std::size_t at = 0; at + std::max<std::size_t>(size, 16) <= buffer.size(); ++at) {
      const std::string_view text = std::string_view(buffer).substr(at, size);
      unsigned char expected[16] = {};
      std::memcpy(expected, text.data(), std::min<std::size_t>(size, 16));
      std::uint64_t first = 0;
      std::uint64_t last = 0;
      std::memcpy(&first, expected, 8);
      std::memcpy(&last, expected + 8, 8);
      const ShortKey alone = flagkey(text);
      const ShortKey read = flagkeyat(text.data(), size);
      EXPECT_EQ(alone.first, first) << size << " at " << at;
      EXPECT_EQ(alone.last, last) << size << " at " << at;
      EXPECT_EQ(read.first, first) << size << " at " << at;
      EXPECT_EQ(read.last, last) << size << " at " << at;
    }
  }
}

// Two texts of up to 16 bytes have the same size and key only when they
// are the same: a slot's key is compared in place of the text.
TEST(TextHash, ShortKeyTellsEveryShortTextApart) {
  std::map<std::tuple<std::size_t, std::uint64_t, std::uint64_t>, std::string> seen;
  for (std::size_t size = 0; size <= shortkeymax; ++size) {
    for (std::size_t bits = 0; bits < (std::size_t{1} << size); ++bits) {
      std::string text(size, 'a');
      for (std::size_t i = 0; i < size; ++i) {
        if (((bits >> i) & 1) != 0) text[i] = '\0';
      }
      const ShortKey key = shortkey(text);
      const auto [at, added] = seen.emplace(std::make_tuple(size, key.first, key.last), text);
      ASSERT_TRUE(added) << size << " " << bits;
    }
  }
}

}  // namespace
