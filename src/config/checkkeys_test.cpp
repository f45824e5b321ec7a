#include "config/checkkeys.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "config/configreader.h"
#include "testsupport/programdir.h"

namespace {

// The report reference's table of check names (doc/report.md): name to
// messages, backquotes taken out.
std::map<std::string, std::string> readmechecknames() {
  std::map<std::string, std::string> names;
  bool intable = false;
  for (const std::string& line : splitlines(sourcefile("doc/report.md"))) {
    if (line == "| `check` | Messages |") {
      intable = true;
      continue;
    }
    if (!intable) continue;
    if (line.starts_with("|---")) continue;
    if (!line.starts_with("| ")) break;
    const std::size_t bar = line.find(" | ", 2);
    std::string name = line.substr(2, bar - 2);
    std::string messages = line.substr(bar + 3, line.size() - bar - 5);
    for (std::string* text : {&name, &messages}) std::erase(*text, '`');
    EXPECT_TRUE(names.emplace(name, messages).second) << name;
  }
  return names;
}

}  // namespace

// doc/report.md lists each check name with the messages the table gives, no
// more and no fewer: the keys that give findings and the names of no key.
TEST(CheckKeys, ReadmeTableOfCheckNamesIsTheTable) {
  std::map<std::string, std::string> table;
  for (const CheckKey& k : checkkeys())
    if (!k.messages.empty()) table.emplace(k.key, k.messages);
  for (const CheckName& n : othercheckname()) table.emplace(n.name, n.messages);
  EXPECT_EQ(readmechecknames(), table);
}

// Every key is switched on by its line and named back by the reader, each
// once, and one line switches on its own field alone (stripuserflags
// brings checkuseofuserflag).
TEST(CheckKeys, EveryKeySwitchesItsFieldAlone) {
  std::set<std::string> seen;
  for (const CheckKey& k : checkkeys()) {
    EXPECT_TRUE(seen.insert(std::string(k.key)).second) << k.key;
    EXPECT_FALSE(k.description.empty()) << k.key;
    EXPECT_EQ(k.description.find('\n'), std::string::npos) << k.key;
    Settings settings;
    applycheckskey(settings, k.key, std::nullopt);
    EXPECT_TRUE(settings.*k.field) << k.key;
    EXPECT_EQ(checkskey(k.field), k.key);
    for (const CheckKey& other : checkkeys()) {
      if (other.field == k.field) continue;
      const bool brought = k.key == "stripuserflags" && other.key == "checkuseofuserflag";
      EXPECT_EQ(settings.*other.field, brought) << k.key << " " << other.key;
    }
  }
}
