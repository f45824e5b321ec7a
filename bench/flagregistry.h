// The registered nodelist flags the benchmarks draw from and list as known:
// normal flags by connection class, the user flags, the baud rates, and a
// few flags no list knows (dropped or made up) so that the flag checks have
// something to find.
#pragma once

#include <array>
#include <string_view>

namespace registry {

inline constexpr std::array<std::string_view, 10> baudrates = {"300",   "1200",  "2400",  "4800",  "9600",
                                                               "14400", "16800", "19200", "28800", "33600"};

inline constexpr std::array<std::string_view, 22> modemflags = {
    "V22", "V29", "V32", "V32b", "V34", "V90C", "V90S", "V32T", "VFC", "HST", "H14",
    "H16", "X2C", "X2S", "ZYX",  "Z19", "H96",  "PEP",  "CSP",  "MNP", "V42", "V42b"};

inline constexpr std::array<std::string_view, 6> isdnflags = {"V110L", "V110H", "V120L", "V120H", "X75", "ISDN"};

// Protocol flags take an optional value, INA and IEM a required one.
inline constexpr std::array<std::string_view, 6> internetprotocolflags = {"IBN", "IFC", "IFT", "ITN", "IVM", "IP"};
inline constexpr std::array<std::string_view, 6> emailflags = {"ITX", "IUC", "IMI", "ISE", "EVY", "EMA"};
inline constexpr std::array<std::string_view, 4> internetotherflags = {"INA", "IEM", "INO4", "ICM"};

inline constexpr std::array<std::string_view, 4> operatingflags = {"CM", "MO", "LO", "MN"};
inline constexpr std::array<std::string_view, 7> filerequestflags = {"XA", "XB", "XC", "XP", "XR", "XW", "XX"};
inline constexpr std::array<std::string_view, 2> otherflags = {"GUUCP", "PING"};
inline constexpr std::array<std::string_view, 4> mailperiodflags = {"#02", "#08", "#09", "#17"};

inline constexpr std::array<std::string_view, 10> userflags = {"ZEC", "REC", "NEC", "NC",  "SDS",
                                                               "SMH", "RPK", "NPK", "ENC", "CDP"};

// Listed nowhere: flags dropped from the standard and local inventions.
inline constexpr std::array<std::string_view, 10> unknownflags = {"V21",  "V33",   "MAX",  "K12",   "NSMH",
                                                                  "RSMH", "XYZZY", "BETA", "LOCAL", "QWK"};

}  // namespace registry
