/*
 * Runs each entry of the [general] table through the lookup, the reader and the configuration
 * check, with fresh Settings each time. After a key is applied, a number, switch or range field is
 * checked and put back to its default, so that the sweep over the number and switch fields finds
 * any other of them the key has touched.
 */
#include "config/generalkeys.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>

#include "config/configdiagnostics.h"
#include "config/configreader.h"

// Every key is read by its kind into its own field alone, each key once,
// and the configuration check takes each for a key of [general].
TEST(GeneralKeys, EveryKeyIsReadByItsKind) {
  std::set<std::string> seen;
  for (const GeneralKey& k : generalkeys()) {
    EXPECT_TRUE(seen.insert(std::string(k.key)).second) << k.key;
    EXPECT_EQ(findgeneralkey(k.key), &k);
    Settings defaults;
    setdefaults(defaults);
    Settings settings;
    setdefaults(settings);
    // 4711 equals none of the defaults, so a number that was not written shows up; read as a range
    // it is a zone alone.
    applygeneralkey(settings, k.key, "4711");
    switch (k.kind) {
      case GeneralKind::number:
        ASSERT_NE(k.number, nullptr) << k.key;
        EXPECT_EQ(settings.*k.number, 4711) << k.key;
        settings.*k.number = defaults.*k.number;
        break;
      case GeneralKind::onswitch:
        ASSERT_NE(k.onswitch, nullptr) << k.key;
        EXPECT_TRUE(settings.*k.onswitch) << k.key;
        EXPECT_EQ(onswitchkeys(settings).front(), k.key);
        settings.*k.onswitch = false;
        break;
      case GeneralKind::range:
        EXPECT_EQ(settings.resultzone, 4711) << k.key;
        settings.resultzone = defaults.resultzone;
        break;
      case GeneralKind::path: ASSERT_NE(k.path, nullptr) << k.key; break;
    }
    for (const GeneralKey& other : generalkeys()) {
      if (other.number != nullptr) {
        EXPECT_EQ(settings.*other.number, defaults.*other.number) << k.key;
      }
      if (other.onswitch != nullptr) {
        EXPECT_FALSE(settings.*other.onswitch) << k.key;
      }
    }
    ConfigCheck check;
    checkgeneralkey(check, 1, k.key, k.kind == GeneralKind::onswitch ? std::nullopt : std::optional("1"));
    // front() needs a non-empty vector: the streamed message is evaluated only when the
    // expectation fails, and then there is a problem to show.
    EXPECT_TRUE(check.problems.empty()) << k.key << ": " << check.problems.front().text;
  }
  EXPECT_EQ(findgeneralkey("checkascii"), nullptr);
}
