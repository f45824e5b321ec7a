/*
 * Ties the words of the [checks] section to the Settings fields they switch, in constant tables
 * that reading, diagnostics and the documentation test walk in order. Spans hand the tables out,
 * and one lookup goes the other way, from a field to its key. Nothing here changes while the
 * program runs, so the tables need no lock. The sizes are written out: a size larger than its list
 * would compile and leave entries with an empty key and a null field at the end, so a new key
 * needs its size raised by exactly one.
 */
#include "config/checkkeys.h"

#include <array>

namespace {

// The plain switches first, in the order the reader has always had them.
constexpr std::array<CheckKey, 39> table{{
    {"checkcasesensitive", &Settings::checkcasesensitive, true,
     "compare texts, flags and list items exactly as written (off: without regard to case)", ""},
    {"cutinternetflags", &Settings::cutinternetflags, true,
     "cut the value after ':' off every flag before the checks (IBN:24555 becomes IBN)", ""},
    {"splitmailperiodflags", &Settings::splitmailperiodflags, true,
     "split joined mail-period flags (#02#09 becomes #02,#09)", ""},
    {"reportnoflags", &Settings::reportnoflags, true, "an entry without flags", "No flags."},
    {"checkholddown", &Settings::checkholddown, true,
     "a node Hold or Down for more than maxweekhold / maxweekdown lists (HoldDown.dat)",
     "n with Weeks hold or Weeks down"},
    {"checkascii", &Settings::checkascii, true, "a character outside 33..126 in an entry", "Illegal ASCII"},
    {"checknumberfield", &Settings::checknumberfield, true, "an entry number outside numberfieldmin..numberfieldmax",
     "Illegal Number"},
    {"checkduplicateaka", &Settings::checkduplicateaka, true, "an address zone:net/node listed more than once",
     "Duplicate AKA."},
    {"checknodefieldempty", &Settings::checknodefieldempty, true, "an empty system name", "Empty node field."},
    {"checklocationfieldempty", &Settings::checklocationfieldempty, true, "an empty location", "Empty location field."},
    {"checksysopfieldempty", &Settings::checksysopfieldempty, true, "an empty sysop name", "Empty sysop field."},
    {"checksysopversusnet", &Settings::checksysopversusnet, true,
     "a sysop name also used in another net or zone (ten named per entry, the rest counted)",
     "Sysop also listed in net Z:N (/n), Sysop also listed in N more nets."},
    {"checkphonefieldempty", &Settings::checkphonefieldempty, true, "an empty phone field", "Empty phone field."},
    {"checkphonesubfields", &Settings::checkphonesubfields, true,
     "a phone of fewer than numberphonesubfields parts separated by '-'", "Too less phone subfields."},
    {"checkphoneascii", &Settings::checkphoneascii, true, "a phone character other than a digit or '-'",
     "Illegal char in phone field"},
    {"checkphoneversusnet", &Settings::checkphoneversusnet, true,
     "a phone number also used in another net or zone (ten named per entry, the rest counted)",
     "Phone also listed in net Z:N (/n), Phone also listed in N more nets."},
    {"checkbaudfieldempty", &Settings::checkbaudfieldempty, true, "an empty baud rate", "Empty baud field."},
    {"checkbaudrates", &Settings::checkbaudrates, true, "a baud rate that [baud rates] does not list",
     "Illegal baud rate"},
    {"checknormalflags", &Settings::checknormalflags, true, "a normal flag that no switched-on flag list knows",
     "Unknown normal flag"},
    {"checkmodemflags", &Settings::checkmodemflags, true, "checknormalflags consults [modem flags]", ""},
    {"checkisdnflags", &Settings::checkisdnflags, true, "checknormalflags consults [isdn flags]", ""},
    {"checkinternetflags", &Settings::checkinternetflags, true, "checknormalflags consults [internet flags]", ""},
    {"checkotherflags", &Settings::checkotherflags, true, "checknormalflags consults [other flags]", ""},
    {"checkuserflags", &Settings::checkuserflags, true, "a user flag that no switched-on user-flag list knows",
     "Unknown user flag"},
    {"checkmodemuserflags", &Settings::checkmodemuserflags, true, "checkuserflags consults [modem user flags]", ""},
    {"checkisdnuserflags", &Settings::checkisdnuserflags, true, "checkuserflags consults [isdn user flags]", ""},
    {"checkinternetuserflags", &Settings::checkinternetuserflags, true, "checkuserflags consults [internet user flags]",
     ""},
    {"checkotheruserflags", &Settings::checkotheruserflags, true, "checkuserflags consults [other user flags]", ""},
    {"checkuseofuserflag", &Settings::checkuseofuserflag, true,
     "a U written onto its flag, a second U, a user flag longer than userflagmaxlength",
     "Incorrect use of U-flag (also when stripuserflags switched it on)"},
    {"checknormalflaglength", &Settings::checknormalflaglength, true, "a normal flag longer than normalflagmaxlength",
     "Flag too long"},
    {"checkemailaddressinflag", &Settings::checkemailaddressinflag, true, "an '@' among the flags",
     "Has Email address in flag"},
    {"checkncflag", &Settings::checkncflag, true, "a node flagged NC whose sysop is its net's Host sysop",
     "Sysop with NC flag is Host"},
    {"checkrules", &Settings::checkrules, true, "every entry against the rules of [rules] (check name rules)", ""},
    {"checkcrc", &Settings::checkcrc, true, "the CRC-16 of the identification line against the list's",
     "No CRC, CRC mismatch: (about the list as a whole, no line)"},
    {"checkdaynumber", &Settings::checkdaynumber, true,
     "the date, weekday and day number of the identification line, and the file name's",
     "No date, No day number, No valid date, Day number n, No weekday, Weekday ... (no line)"},
    {"checklineends", &Settings::checklineends, true, "line ends other than CR LF, trailing blanks, text after Ctrl-Z",
     "Not ended by CR LF:, Trailing blanks:, Text after the Ctrl-Z: (no line)"},
    {"checkchanges", &Settings::checkchanges, true,
     "compare the findings with the previous list of the series (LastRun.dat)",
     "the comparison's findings about the list (no line)"},
    {"stripuserflags", &Settings::stripuserflags, false,
     "normalise the user flags (UENC,UNEC becomes U,ENC,NEC); switches checkuseofuserflag on", ""},
    {"checkredundanthub", &Settings::checkredundanthub, false,
     "a hub that no entry of its part repeats in the fields named after the key (none: sysop)",
     "No entry in Hub redundant to Hub."},
}};

// The order here is the order of output: onswitchkeys joins the fields that are on in this
// sequence, so a value written "phone,node" is shown as "node,phone". The diagnostics also look
// for these words inside a misspelt one. Their message spells the six names out by hand, so a
// field added here has to be added there too.
constexpr std::array<HubCompareField, 6> hubfields{{
    {"node", &Settings::hubcomparenode},
    {"location", &Settings::hubcomparelocation},
    {"sysop", &Settings::hubcomparesysop},
    {"phone", &Settings::hubcomparephone},
    {"baud", &Settings::hubcomparebaud},
    {"flag", &Settings::hubcompareflag},
}};

// Neither name has a Settings field among the keys above, so checkskey can't return them. The
// documentation test puts these into one map with the keys that have messages; a name used in both
// places would keep the key's messages there and drop the ones given here.
constexpr std::array<CheckName, 2> others{{
    {"numberfields", "Too less fields"},
    {"rules", "the sentence of a broken rule of [rules]"},
}};

}  // namespace

// The span looks at a constant-initialised array, so it is valid from start-up to exit, and
// callers may hold on to it and to the texts its entries view.
std::span<const CheckKey> checkkeys() { return table; }

// Kept apart from checkkeys() because these entries have no field to switch: code that walks the
// keys dereferences each field and could do nothing with them.
std::span<const CheckName> othercheckname() { return others; }

// Serves both directions: checkcheckskey tests the words of a value against it, and onswitchkeys
// writes the fields that are on back as words.
std::span<const HubCompareField> hubcomparefields() { return hubfields; }

// Walks the table and compares pointers to members, so no Settings object is needed. The first
// match wins, which makes it a rule that a field stands in the table once. With
// &Settings::checkncflag the answer is "checkncflag"; with &Settings::hubcomparenode, which only
// hubfields holds, it is empty.
std::string_view checkskey(bool Settings::*field) {
  for (const CheckKey& k : table) {
    if (k.field == field) return k.key;
  }
  // The empty view has a null data pointer, so callers test empty() and don't pass it on as a C
  // string.
  return {};
}
