// The checks of the nodelist as a whole, not of one entry: the CRC that the
// identification line names (checkcrc), its day number, date and weekday
// against each other and against the file name (checkdaynumber), and the
// line ends, trailing blanks and the end of the text (checklineends). The
// main loop feeds every line as it reads it, so the CRC costs no second
// read; the findings are written after the last line and carry the
// position of no entry (keyword none), which sets them apart in the report.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "config/settings.h"
#include "nodelist/nodelistdate.h"
#include "output/findings.h"
#include "output/log.h"
#include "platform/textfile.h"

// What the checks keep from line to line.
struct ListIntegrityState {
  std::int64_t lines = 0;
  bool idline = false;       // the first line is an identification line
  std::string writtencrc;    // its number, digits as written; empty without one
  std::uint16_t crc = 0;     // of the lines after it, line ends as CR LF
  std::int64_t notcrlf = 0;  // lines not ended by CR LF
  std::int64_t firstnotcrlf = 0;
  std::int64_t trailingblanks = 0;  // lines ending in a blank or a tab
  std::int64_t firsttrailingblanks = 0;
};

// How the text ended, as the reader saw it.
struct TextEnd {
  bool ctrlz = false;
  std::int64_t afterctrlz = 0;  // bytes of the file after the Ctrl-Z
};

// One line as read, without its line end, and how it was ended.
void checklistline(ListIntegrityState& state, const Settings& settings, std::string_view line, LineEnd end);

// What the same checks find in a run of lines taken apart from the lines
// before it (on any thread), to be joined behind them in list order. A
// piece never holds the list's first line, which tells whether the CRC is
// kept at all.
struct ListPiece {
  std::int64_t lines = 0;
  std::uint16_t crc = 0;   // of its lines, begun from 0, line ends as CR LF
  std::int64_t bytes = 0;  // what crc covers
  std::int64_t notcrlf = 0;
  std::int64_t firstnotcrlf = 0;  // counted from the piece's first line, 1
  std::int64_t trailingblanks = 0;
  std::int64_t firsttrailingblanks = 0;
};
void checkpieceline(ListPiece& piece, const Settings& settings, std::string_view line, LineEnd end);
// The piece behind the lines state holds: what checklistline gives for
// each of its lines in turn.
void joinlistpiece(ListIntegrityState& state, const Settings& settings, const ListPiece& piece);
// After the last line: the findings of the switched-on checks; date is the
// one read from the identification line, nodelistname is the list's file
// name (an archive's member's; a path counts by its last part). A
// missing Ctrl-Z is a notice in the log, not a finding. today, a day
// count (0: not known), is what a list dated too far ahead is told by.
void finishlistintegrity(const ListIntegrityState& state, const Settings& settings, const NodelistDate& date,
                         std::string_view nodelistname, const TextEnd& end, Findings& findings, Log& log,
                         std::int32_t today = 0);
