// The check names of the steps: each step's findings carry the [checks]
// key that switches it on.
#include "run/steps.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "config/configreader.h"
#include "testsupport/workfiles.h"

TEST(StepNames, EachStepIsNamedByTheKeyThatSwitchesItOn) {
  std::set<std::string> names;
  const auto switchedon = [](std::string_view name, bool Settings::*onswitch) {
    Settings settings = defaultsettings();
    applycheckskey(settings, name, std::nullopt);
    return settings.*onswitch;
  };
  for (const EntryStep& step : entrysteps) {
    const std::string_view name = stepname(step);
    if (step.kind == StepKind::rules) {
      EXPECT_EQ(name, "rules");
    } else {
      EXPECT_TRUE(switchedon(name, step.onswitch)) << name;
      names.insert(std::string(name));
    }
  }
  for (const FinalStep& step : finalsteps) EXPECT_TRUE(switchedon(stepname(step), step.onswitch)) << stepname(step);
  // The record collectors share their names with their final steps; the
  // other steps are one check each.
  EXPECT_EQ(names.size(), std::size(entrysteps) - 1);
  EXPECT_EQ(checkskey(&Settings::checkholddown), "checkholddown");
  EXPECT_EQ(checkskey(&Settings::checkredundanthub), "checkredundanthub");
  EXPECT_EQ(checkskey(&Settings::hubcomparesysop), "");
}
