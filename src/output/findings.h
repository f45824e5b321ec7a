// The findings sink: every finding of a run, kept in memory in the order
// written, and their count. Every check writes through it, so the count
// and the findings always agree. A finding is its entry's position, its
// text (the message, a blank, the detail) in one arena of texts, the
// nodelist line of the entry (0: none) and the name of the check; the
// report shows neither of the last two.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "output/position.h"

// 44 bytes: the texts of a run's findings stay under 4 GiB (beyond, writing
// one is out of memory). The level is none: findings never keep it. The
// keyword's code and the line are kept in a byte and 40 bits where they
// fit (every keyword, every line of a list under a terabyte); otherwise
// keyword is wide and both stand in 12 bytes before the text.
struct Finding {
  std::int32_t zone = 0, region = 0, host = 0, hub = 0, net = 0, node = 0;
  std::uint32_t textat = 0;  // in Findings::texts
  std::uint32_t textsize = 0;
  std::uint32_t messagesize = 0;
  std::uint32_t linelow = 0;  // the line's low 32 bits
  std::uint16_t check = 0;    // in Findings::checks
  std::uint8_t linehigh = 0;  // and its next 8
  std::uint8_t keyword = 0;   // its code, or wide
  static constexpr std::uint8_t wide = 255;
};

struct Findings {
  std::vector<Finding> records;
  std::string texts;
  // The names the findings carry, each once; 0 is the empty name.
  std::vector<std::string_view> checks{std::string_view()};
  std::int64_t count = 0;  // findings written, changed by writeerror and appendfindings alone
  // What is being checked now, set by whoever runs the checks and stored
  // with every finding: the check's name (a literal or a table entry, which
  // outlive the run) and the nodelist line of the current entry (0: none).
  std::string_view check;
  std::int64_t line = 0;
  // writeerror's note of the last name it looked up.
  std::string_view lastcheck;
  std::uint16_t lastcheckindex = 0;
};

// Adds one finding and counts it, with the current line.
void writeerror(Findings& findings, const EntryPosition& position, std::string_view message, std::string_view detail);
// The same for a finding about an entry other than the current one: line is
// that entry's nodelist line (0: none).
void writeerror(Findings& findings, const EntryPosition& position, std::int64_t line, std::string_view message,
                std::string_view detail);
// Moves every finding of from behind those of to, in their order.
void appendfindings(Findings& to, Findings&& from);
// Moves every finding of from in front of to's finding number at (at its
// end when at is its count), in their order.
void insertfindings(Findings& to, std::size_t at, Findings&& from);

// A finding's text and what it is made of.
struct RecordText {
  std::string_view text;  // the message, a blank, the detail
  std::size_t messagesize = 0;
  std::int64_t line = 0;
  std::string_view check;
};
RecordText recordtext(const Findings& findings, const Finding& finding);
// The position of the entry a finding is about, its level none.
EntryPosition positionof(const Findings& findings, const Finding& finding);
