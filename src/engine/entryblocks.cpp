#include "engine/entryblocks.h"

#include <tbb/parallel_pipeline.h>

#include <algorithm>
#include <exception>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "checks/listintegrity.h"
#include "common/text.h"
#include "common/xxh3.h"
#include "config/configreader.h"
#include "engine/entryblock.h"
#include "engine/handoff.h"
#include "nodelist/keywords.h"
#include "nodelist/parser.h"
#include "output/fatal.h"
#include "output/findings.h"
#include "output/log.h"
#include "platform/signals.h"

namespace {

// The reading stage's state: the block being filled and what the lines
// read so far leave for the next one.
struct BlockCutter {
  BlockCutter(const Settings& s, const LineSource& n, const RuleState& r, std::size_t lines, std::int64_t before)
      : settings(s), next(n), rules(r), blocklines(lines), number(before) {}

  const Settings& settings;
  const LineSource& next;
  const RuleState& rules;
  std::size_t blocklines;
  std::int64_t number;
  NodelistEntry scratch;
  Findings scratchfindings;
  std::string keyword;
  // The blocks, reused in turn: the pipeline's tokens bound the blocks in
  // flight, which leave it in list order, so the block one more than the
  // tokens back is free when the next is started.
  std::vector<std::unique_ptr<EntryBlock>> slots;
  std::size_t started = 0;
  EntryBlock* current = nullptr;  // being filled
  bool rangeheld = false;         // a part line lies in the report range: its entries share its position
  bool ended = false;
};

// The handoffs ThreadSanitizer is told of (engine/handoff.h): the starting
// thread's work before the pipeline, each serial stage's, every stage's
// before the starting thread goes on. Only their addresses count: a stage
// reaches them before it reads anything the starting thread wrote.
struct HandoffTags {
  char start, cut, join, end;
};
const HandoffTags tags{};

constexpr std::size_t blocktextroom = 1 << 16;

// The text the block's next line of size goes into: the last one filled
// while it has room, else the next one kept, else a new one.
std::string& textfor(EntryBlock& block, std::size_t size) {
  if (block.textsused > 0) {
    std::string& last = block.texts[block.textsused - 1];
    if (last.size() + size <= last.capacity()) return last;
  }
  const std::size_t room = std::max(blocktextroom, size);
  if (block.textsused == block.texts.size()) block.texts.emplace_back();
  std::string& next = block.texts[block.textsused++];
  if (next.capacity() < room || next.capacity() > blocktextroom) next = std::string();
  next.clear();
  next.reserve(room);
  return next;
}

// The block's lines through the checks of the list as a whole and the
// digest, apart from the lines before it.
void listpiece(EntryBlock& block, const Settings& settings, bool hashes) {
  for (std::size_t i = 0; i < block.lines.size(); ++i) {
    const std::string_view line = block.lines[i];
    checkpieceline(block.list, settings, line, block.lineends[i]);
    if (hashes && block.entries[i]) block.hashes.push_back(xxh3(line));
  }
}

// The next block, empty, from the state the lines so far leave; its line
// buffers keep what they had taken.
EntryBlock* newblock(BlockCutter& cutter) {
  std::unique_ptr<EntryBlock>& slot = cutter.slots[cutter.started++ % cutter.slots.size()];
  // Its last join is done with it.
  if (slot) handedover(slot.get());
  if (!slot) {
    slot = std::make_unique<EntryBlock>();
    slot->lines.reserve(cutter.blocklines);
    slot->lineends.reserve(cutter.blocklines);
    slot->entries.reserve(cutter.blocklines);
  }
  EntryBlock& block = *slot;
  block.textsused = 0;
  block.lines.clear();
  block.lineends.clear();
  block.entries.clear();
  block.firstnumber = cutter.number + 1;
  block.position = cutter.scratch.position;
  block.hostsysop = cutter.scratch.hostsysop;
  restartrules(block.rules, cutter.rules);
  clearresults(block);
  return &block;
}

// One line into the current block; true when it starts a part and the
// block before it is full, so that the line begins the next block.
bool addline(BlockCutter& cutter, const SourceLine& read, EntryBlock*& full) {
  const std::string_view line = read.text;
  const bool entry = !line.empty() && line[0] != ';';
  const bool part = entry && startspart(cutter.settings, line, cutter.keyword);
  if (part && cutter.current != nullptr && cutter.current->lines.size() >= cutter.blocklines) {
    full = cutter.current;
    cutter.current = nullptr;
  }
  if (cutter.current == nullptr) cutter.current = newblock(cutter);
  EntryBlock& block = *cutter.current;
  std::string& text = textfor(block, line.size());
  const std::size_t begin = text.size();
  text.append(line);
  block.lines.push_back(std::string_view(text).substr(begin));
  ++cutter.number;
  block.lineends.push_back(read.end);
  block.entries.push_back(entry);
  if (part) {
    // The next block's position and host sysop; a line the parser refuses
    // ends the run there, whatever follows. They come from the keyword,
    // number and sysop fields alone: the line is parsed up to the comma
    // after the sysop, which gives those fields as the whole line does.
    partfields(line, cutter.scratch.line);
    try {
      parseentry(cutter.settings, cutter.scratch, cutter.scratchfindings);
      if (!cutter.rangeheld) cutter.rangeheld = positioninrange(cutter.scratch.position, cutter.settings);
    } catch (const FatalError&) {
    }
    cutter.scratchfindings = Findings{};
  }
  return full != nullptr;
}

// The next full block, or the last one at the end of the lines; null when
// nothing is left.
EntryBlock* cutblock(BlockCutter& cutter) {
  EntryBlock* full = nullptr;
  SourceLine line;
  while (!cutter.ended) {
    if (!cutter.next(line)) {
      cutter.ended = true;
      break;
    }
    stopifinterrupted();
    if (addline(cutter, line, full)) return full;
  }
  return std::exchange(cutter.current, nullptr);
}

}  // namespace

void clearresults(EntryBlock& block) {
  block.findings = Findings{};
  block.records = CrossEntryRecords{};
  block.log.clear();
  block.hub = RedundantHubState{};
  block.hubat = EntryWork::nohubstep;
  block.failure = nullptr;
  block.list = ListPiece{};
  block.hashes.clear();
}

void checkblock(EntryBlock& block, const Settings& settings) {
  Log log;
  log.holding = true;
  EntryWork work{block.findings,         block.records,        log, RedundantHubState{},
                 std::move(block.rules), ListIntegrityState{}, {}};
  for (const EntryStep& step : entrysteps) work.stepnames.push_back(stepname(step));
  try {
    NodelistEntry entry;
    entry.position = block.position;
    entry.hostsysop = block.hostsysop;
    for (std::size_t i = 0; i < block.lines.size(); ++i) {
      if (!block.entries[i]) continue;
      const std::string_view line = block.lines[i];
      const std::int64_t number = block.firstnumber + static_cast<std::int64_t>(i);
      entry.line.assign(line);
      entry.linenumber = block.findings.line = number;
      try {
        parseentry(settings, entry, block.findings);
      } catch (FatalError& failure) {
        if (failure.entryfault) nameentryline(failure, line, number);
        throw;
      }
      runentrysteps(entry, settings, work);
    }
  } catch (...) {
    block.failure = std::current_exception();
  }
  block.rules = std::move(work.rules);
  block.hub = std::move(work.hub);
  block.hubat = work.hubat;
  block.log = std::move(log.held);
}

namespace {

// The block's lines through the checks of the list as a whole and the
// digest, in list order: what its piece found, or its lines one by one.
void listblock(const EntryBlock& block, const Settings& settings, ListIntegrityState& list, ListDigest* digest) {
  if (block.listjoined) return;
  if (block.firstnumber > 1) {
    joinlistpiece(list, settings, block.list);
    if (digest != nullptr)
      for (const std::uint64_t hash : block.hashes) addentryhash(*digest, hash);
    return;
  }
  for (std::size_t i = 0; i < block.lines.size(); ++i) {
    const std::string_view line = block.lines[i];
    checklistline(list, settings, line, block.lineends[i]);
    if (digest != nullptr && block.entries[i]) addentryline(*digest, line);
  }
}

}  // namespace

void joinblock(EntryWork& work, const Settings& settings, ListDigest* digest, EntryBlock& block) {
  if (block.lines.empty()) return;
  listblock(block, settings, work.list, digest);
  writeheldlines(work.log, block.log);
  mergemet(work.rules, block.rules);
  if (block.failure) std::rethrow_exception(block.failure);
  if (settings.checkredundanthub && block.hubat != EntryWork::nohubstep) {
    Findings ended;
    ended.check = checkskey(&Settings::checkredundanthub);
    finishredundanthub(work.hub, ended);
    insertfindings(block.findings, block.hubat, std::move(ended));
  }
  work.hub = std::move(block.hub);
  appendfindings(work.findings, std::move(block.findings));
  CrossEntryRecords& to = work.records;
  CrossEntryRecords& from = block.records;
  appendrecords(to.aka, std::move(from.aka));
  appendrecords(to.sysop, std::move(from.sysop));
  appendrecords(to.phone, std::move(from.phone));
  appendrecords(to.holddown, std::move(from.holddown));
}

namespace {

// Where the sysop field ends: at the fifth comma, or the end of the line.
std::size_t sysopfieldend(std::string_view line) {
  std::size_t at = 0;
  for (int comma = 0; comma < 5; ++comma) {
    at = line.find(',', at);
    if (at == std::string_view::npos) return line.size();
    if (comma < 4) ++at;
  }
  return at;
}

}  // namespace

void partfields(std::string_view line, std::string& fields) {
  const std::size_t end = sysopfieldend(line);
  std::size_t number = line.find(',');
  if (number != std::string_view::npos) number = line.find(',', number + 1);
  std::size_t location = number;
  for (int i = 0; i < 2 && location != std::string_view::npos; ++i) location = line.find(',', location + 1);
  if (location == std::string_view::npos || location >= end) {
    fields.assign(line.substr(0, end));
    return;
  }
  fields.assign(line.substr(0, number + 1));
  fields.append(",,");
  fields.append(line.substr(location + 1, end - location - 1));
}

bool startspart(const Settings& settings, std::string_view line, std::string& scratch) {
  // Most entries have no keyword, and every part's keyword begins with
  // one of these four letters.
  if (line.empty()) return false;
  const char first = line[0];
  if (first != 'Z' && first != 'R' && first != 'H' && first != 'z' && first != 'r' && first != 'h') return false;
  scratch.assign(line.substr(0, line.find(',')));
  if (!settings.checkcasesensitive) lowercase(scratch);
  const std::optional<Keyword> keyword = keywordnamed(scratch, settings.checkcasesensitive);
  return keyword && (*keyword == Keyword::zone || *keyword == Keyword::region || *keyword == Keyword::host ||
                     *keyword == Keyword::hub);
}

BlocksChecked checkinblocks(const Settings& settings, EntryWork& work, ListDigest* digest, const NodelistEntry& before,
                            std::int64_t number, const LineSource& next, const BlockRun& run) {
  const RuleState started = work.rules;
  const std::size_t jobs = std::max<std::size_t>(run.jobs, 1);
  // A few blocks per thread in flight keep every thread busy and bound the
  // memory the lines read ahead take (1,000,000 entries on 15 cores, medians
  // of 7 alternated runs: four per thread 0.501 s and 174.0 MiB, two 0.532 s
  // and 165.9 MiB).
  const std::size_t tokens = 4 * jobs;
  BlockCutter cutter(settings, next, started, std::max<std::size_t>(run.blocklines, 1), number);
  cutter.scratch.position = before.position;
  cutter.scratch.hostsysop = before.hostsysop;
  cutter.slots.resize(tokens + 1);
  const auto cut = [&](tbb::flow_control& control) -> EntryBlock* {
    Handoff handoff(&tags.start, &tags.end, &tags.cut);
    EntryBlock* block = cutblock(cutter);
    if (block == nullptr) {
      control.stop();
      return nullptr;
    }
    handoff.item(block);
    return block;
  };
  const auto check = [&](EntryBlock* block) {
    Handoff handoff(&tags.start, &tags.end);
    handoff.item(block);
    if (block->firstnumber > 1) listpiece(*block, settings, digest != nullptr);
    checkblock(*block, settings);
    return block;
  };
  const auto join = [&](EntryBlock* block) {
    Handoff handoff(&tags.start, &tags.end, &tags.join);
    handoff.item(block);
    joinblock(work, settings, digest, *block);
  };
  // A stage that throws cancels the pipeline; the exception comes out here.
  // A block that failed is joined as far as its log lines, then throws.
  const tbb::filter<void, void> stages = tbb::make_filter<void, EntryBlock*>(tbb::filter_mode::serial_in_order, cut) &
                                         tbb::make_filter<EntryBlock*, EntryBlock*>(tbb::filter_mode::parallel, check) &
                                         tbb::make_filter<EntryBlock*, void>(tbb::filter_mode::serial_in_order, join);
  runpipeline(jobs, tokens, stages, &tags.start, &tags.end);
  return {cutter.rangeheld, cutter.number};
}
