// The per-entry work on worker threads: the nodelist loop hands the entry
// lines, with their numbers, to blocks; workers parse and check each block
// into buffers of its own, and the blocks join the run's findings, records
// and log in list order, so that every output is the one of a single
// thread.
//
// What carries from entry to entry is handled at the seams. A block starts
// only at a Zone, Region, Host or Hub line, so no hub of an earlier block
// is compared with its entries; the hub pending at a block's end is ended
// where its first entry's redundant-hub step ran. The position and host
// sysop a block starts from come from parsing the lines that change them
// as they are read. The rules run on a copy of the examined values; a
// block whose messages showed a value not examined on that copy but
// examined meanwhile is checked again, on the joining thread.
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
#include "nodelist/entry.h"
#include "output/findings.h"
#include "run/steps.h"

struct EntryBlock {
  // The entry lines as read, one after the other, and where each ends.
  std::string text;
  std::vector<std::size_t> ends;
  std::vector<std::int64_t> numbers;
  EntryPosition position;  // before the first line
  std::string hostsysop;
  RuleState rules;  // on entry: a copy of the run's; after: this block's
  std::size_t examined = 0;

  Findings findings;
  CrossEntryRecords records;
  std::string log;
  RedundantHubState hub;  // pending at the end
  std::size_t hubat = EntryWork::nohubstep;
  std::exception_ptr failure;  // the first entry that ended the run, or what failed
  bool done = false;
};

struct EntryBlocks {
  const Settings& settings;
  EntryWork& work;  // the run's, which the blocks join
  std::size_t blocklines = 1024;
  std::size_t workers = 0;  // 0: each block is checked when it is cut
  std::size_t maxpending = 0;

  std::unique_ptr<EntryBlock> current;
  std::deque<std::unique_ptr<EntryBlock>> pending;  // cut, in list order

  // What the lines read so far leave for the next block.
  NodelistEntry scratch;
  Findings scratchfindings;
  std::string keyword;

  std::mutex mutex;
  std::condition_variable wake;  // a block to check, or the end
  std::condition_variable finished;
  std::deque<EntryBlock*> queue;
  bool stopping = false;
  std::vector<std::thread> threads;

  EntryBlocks(const Settings& s, EntryWork& w) : settings(s), work(w) {}
  EntryBlocks(const EntryBlocks&) = delete;
  EntryBlocks& operator=(const EntryBlocks&) = delete;
  ~EntryBlocks();
};

// The default number of threads: the cores, at most 16.
std::size_t defaultjobs();
// Threads start with the first block handed over after startworkers.
void startworkers(EntryBlocks& blocks, std::size_t jobs);
// One entry line as read (not yet parsed) and its number in the list.
void addblockline(EntryBlocks& blocks, std::string_view line, std::int64_t number);
// Joins every block; the first failure of an entry is thrown here, after
// the blocks before it have joined.
void finishblocks(EntryBlocks& blocks);
// Whether the line starts a new part of the list (Zone, Region, Host or
// Hub), as the parser will read its keyword.
bool startspart(const Settings& settings, std::string_view line, std::string& scratch);
