// One block of entry lines as the pipeline's stages pass it on, and the
// work on it both ways of cutting the list share (engine/entryblocks,
// engine/entrypieces): its entries checked apart from the lines before it,
// its results joined behind the run's in list order. Private to the
// engine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "checks/listintegrity.h"
#include "config/settings.h"
#include "engine/steps.h"
#include "nodelist/entry.h"
#include "nodelist/listdigest.h"
#include "output/findings.h"
#include "platform/textfile.h"

struct EntryBlock {
  // Its lines, numbered on from firstnumber: views of texts (the lines
  // copied as read, see engine/entryblocks) or of what the pieces read
  // (engine/entrypieces).
  std::vector<std::string_view> lines;
  std::vector<LineEnd> lineends;
  std::vector<bool> entries;  // not a comment or empty line
  std::int64_t firstnumber = 0;
  // The copies, one line after the other in texts of a fixed room (a text
  // never grows, so a view stays valid and a long line is never copied
  // again: it gets a text of its own size). The texts are kept for the
  // block's next use; textsused of them are filled.
  std::vector<std::string> texts;
  std::size_t textsused = 0;
  EntryPosition position;  // before the first line
  std::string hostsysop;
  RuleState rules;  // on entry: a copy of the started rules; after: this block's
  // The checks of the list as a whole on its lines, and the hashes of its
  // entry lines for the digest: taken apart here, joined in list order.
  // Not for the block that holds the list's first line, which is checked
  // at its join line by line; nor when listjoined says that they have been
  // joined already.
  ListPiece list;
  std::vector<std::uint64_t> hashes;
  bool listjoined = false;

  Findings findings;
  CrossEntryRecords records;
  std::string log;
  RedundantHubState hub;  // pending at the end
  std::size_t hubat = EntryWork::nohubstep;
  std::exception_ptr failure;  // the first entry that ended the run
};

// Empties the block's results for its next use, the lines left as they are.
void clearresults(EntryBlock& block);

// Parses and checks the block's entries as the nodelist loop does, into
// the block's own findings, records and log; stops at the first entry
// that ends the run.
void checkblock(EntryBlock& block, const Settings& settings);

// The block's results behind the run's, in list order: the checks of the
// list and the digest (unless joined), the log lines, the end of the hub
// pending before it, its findings and records; what it leaves pending. A
// block that failed ends the run here. A block without lines is nothing.
void joinblock(EntryWork& work, const Settings& settings, ListDigest* digest, EntryBlock& block);

// The fields of a part line that place the entries after it: the keyword,
// the number and the sysop, the system and location fields left empty, so
// that a long one is not copied again. Parsed, they give the position and
// host sysop the whole line gives.
void partfields(std::string_view line, std::string& fields);
