// The per-entry work on worker threads: the nodelist loop hands the lines
// that follow, with their numbers and line ends, to blocks; workers parse
// and check each block's entries into buffers of its own; one thread takes
// the blocks' lines in list order through the checks of the list as a
// whole and the digest of the entry lines, and a joining thread puts the
// blocks' findings, records and log lines behind the run's in list order,
// so that every output is the one of a single thread.
//
// What carries from entry to entry is handled at the seams. A block starts
// only at a Zone, Region, Host or Hub line, so no hub of an earlier block
// is compared with its entries; the hub pending at a block's end is ended
// where its first entry's redundant-hub step ran. The position and host
// sysop a block starts from come from parsing the lines that change them
// as they are read. Each block's rules are a copy of the started rules,
// whose messages depend on no entry.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "config/settings.h"
#include "engine/steps.h"
#include "nodelist/entry.h"
#include "nodelist/listdigest.h"
#include "output/findings.h"
#include "platform/textfile.h"

struct EntryBlock {
  // The lines as read, one after the other, and where each ends.
  std::string text;
  std::vector<std::size_t> ends;
  std::vector<std::int64_t> numbers;
  std::vector<LineEnd> lineends;
  std::vector<bool> entries;  // not a comment or empty line
  EntryPosition position;     // before the first line
  std::string hostsysop;
  RuleState rules;  // on entry: a copy of the started rules; after: this block's

  Findings findings;
  CrossEntryRecords records;
  std::string log;
  RedundantHubState hub;  // pending at the end
  std::size_t hubat = EntryWork::nohubstep;
  std::exception_ptr failure;  // the first entry that ended the run, or what failed
  bool done = false;           // checked
  bool listed = false;         // through the checks of the list as a whole
};

struct EntryBlocks {
  const Settings& settings;
  EntryWork& work;     // the run's, which the blocks join
  ListDigest* digest;  // with checkchanges: the run's digest of the entry lines
  std::size_t blocklines = 1024;
  std::size_t maxpending = 0;
  RuleState started;  // the rules as started, which every block copies

  std::unique_ptr<EntryBlock> current;

  // What the lines read so far leave for the next block.
  NodelistEntry scratch;
  Findings scratchfindings;
  std::string keyword;
  // A line of the blocks lies in the report range: one of a part does when
  // any does, as the entries after it share its position.
  bool rangeheld = false;

  // Shared with the threads, under mutex.
  std::mutex mutex;
  std::condition_variable wake;       // a block to check, or the end
  std::condition_variable finished;   // a block checked, or joined
  std::deque<EntryBlock*> queue;      // to check
  std::deque<EntryBlock*> listqueue;  // to go through the checks of the list, in list order
  std::condition_variable listwake;
  std::deque<std::unique_ptr<EntryBlock>> pending;  // cut, in list order, not joined
  bool ending = false;                              // no more blocks come
  bool stopping = false;                            // the run ends: the threads stop at once
  std::exception_ptr failure;                       // what ended the joining
  std::vector<std::thread> workers;
  std::thread joiner;
  std::thread lister;

  EntryBlocks(const Settings& s, EntryWork& w, ListDigest* d) : settings(s), work(w), digest(d), started(w.rules) {}
  EntryBlocks(const EntryBlocks&) = delete;
  EntryBlocks& operator=(const EntryBlocks&) = delete;
  ~EntryBlocks();
};

// Threads start with the first block handed over after startworkers; with
// fewer than two jobs each block is checked and joined when it is cut.
void startworkers(EntryBlocks& blocks, std::size_t jobs);
// One line as read and how it ended, with its number in the list. What
// ended the joining of earlier blocks is thrown here.
void addblockline(EntryBlocks& blocks, std::string_view line, std::int64_t number, LineEnd end);
// Joins every block; the first failure of an entry is thrown here, after
// the blocks before it have joined.
void finishblocks(EntryBlocks& blocks);
// Whether the line starts a new part of the list (Zone, Region, Host or
// Hub), as the parser will read its keyword.
bool startspart(const Settings& settings, std::string_view line, std::string& scratch);
