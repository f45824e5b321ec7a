// The per-entry work on the jobs' threads: a pipeline of oneTBB whose
// first stage reads the lines and cuts them into blocks, whose parallel
// stage takes each block's lines through the checks of the list as a whole
// and hashes its entry lines for the digest (each apart from the lines
// before it: the CRC-16 of a block is joined to the list's from its size)
// and parses and checks its entries into buffers of its own, and whose
// last stage joins the blocks in list order: the list's checks and digest,
// the findings, records and log lines behind the run's, so that every
// output is the one of a single thread.
//
// What carries from entry to entry is handled at the seams. A block starts
// only at a Zone, Region, Host or Hub line, so no hub of an earlier block
// is compared with its entries; the hub pending at a block's end is ended
// where its first entry's redundant-hub step ran. The position and host
// sysop a block starts from come from parsing the lines that change them
// as they are read. Each block's rules are a copy of the started rules,
// whose messages depend on no entry.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "config/settings.h"
#include "engine/steps.h"
#include "nodelist/entry.h"
#include "nodelist/listdigest.h"
#include "platform/textfile.h"

// One line as read and how it ended; the text stays valid until the next.
struct SourceLine {
  std::string_view text;
  LineEnd end = LineEnd::crlf;
};

// Gives the next line, or false at the end of the list.
using LineSource = std::function<bool(SourceLine& line)>;

struct BlockRun {
  std::size_t jobs = 2;
  std::size_t blocklines = 1024;  // lines of a block before it is cut at the next part line
};

// Whether the line starts a new part of the list (Zone, Region, Host or
// Hub), as the parser will read its keyword.
bool startspart(const Settings& settings, std::string_view line, std::string& scratch);

// Every line of next, the first of which starts a part of the list, from
// the state of the entry before it (position, host sysop) and the line
// number before it. Joins every block into work (and digest, if given);
// the first failure of an entry is thrown after the blocks before it have
// joined. What it returns: whether a line of the blocks lies in the report
// range, and the number of the last line.
struct BlocksChecked {
  bool rangeheld = false;
  std::int64_t lastnumber = 0;
};
BlocksChecked checkinblocks(const Settings& settings, EntryWork& work, ListDigest* digest, const NodelistEntry& before,
                            std::int64_t number, const LineSource& next, const BlockRun& run);
