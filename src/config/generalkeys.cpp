/*
 * Ties each key of [general] to its kind and, save for the range kind, to the Settings member that
 * takes its value, in a constant array. One function hands out the whole array and the other looks
 * up a single entry in it; both return views into that static storage, so nothing is copied or has
 * to be freed.
 */
#include "config/generalkeys.h"

#include <algorithm>
#include <array>

namespace {

// The numbers first, in the order the reader has always had them.
constexpr std::array<GeneralKey, 16> table{{
    {"numberfields", GeneralKind::number, &Settings::numberfields},
    {"numberfieldmin", GeneralKind::number, &Settings::numberfieldmin},
    {"numberfieldmax", GeneralKind::number, &Settings::numberfieldmax},
    {"numberphonesubfields", GeneralKind::number, &Settings::numberphonesubfields},
    {"userflagmaxlength", GeneralKind::number, &Settings::userflagmaxlength},
    {"maxweekhold", GeneralKind::number, &Settings::maxweekhold},
    {"maxweekdown", GeneralKind::number, &Settings::maxweekdown},
    {"normalflagmaxlength", GeneralKind::number, &Settings::normalflagmaxlength},
    {"maxshrinkpercent", GeneralKind::number, &Settings::maxshrinkpercent},
    {"maxdategap", GeneralKind::number, &Settings::maxdategap},
    {"keepresult", GeneralKind::onswitch, nullptr, &Settings::keepresult},
    {"keepholddownbackup", GeneralKind::onswitch, nullptr, &Settings::keepholddownbackup},
    {"resultrange", GeneralKind::range},
    {"splitnets", GeneralKind::onswitch, nullptr, &Settings::splitnets},
    {"jsonfile", GeneralKind::path, nullptr, nullptr, &Settings::jsonfile},
    {"htmlfile", GeneralKind::path, nullptr, nullptr, &Settings::htmlfile},
}};

}  // namespace

std::span<const GeneralKey> generalkeys() { return table; }

const GeneralKey* findgeneralkey(std::string_view key) {
  // The texts are compared exactly, case included, so "KeepResult" finds nothing. The address
  // returned is that of the table's own entry, the same one generalkeys() walks over.
  const auto found = std::find_if(table.begin(), table.end(), [&](const GeneralKey& k) { return k.key == key; });
  return found == table.end() ? nullptr : &*found;
}
