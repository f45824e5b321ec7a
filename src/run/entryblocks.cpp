#include "run/entryblocks.h"

#include <algorithm>
#include <utility>

#include "common/text.h"
#include "config/configreader.h"
#include "nodelist/keywords.h"
#include "nodelist/parser.h"
#include "output/fatal.h"
#include "output/log.h"
#include "run/console.h"

namespace {

constexpr std::size_t maxdefaultjobs = 16;

std::string_view lineof(const EntryBlock& block, std::size_t i) {
  const std::size_t begin = i == 0 ? 0 : block.ends[i - 1];
  return std::string_view(block.text).substr(begin, block.ends[i] - begin);
}

// Parses and checks the block's entries as the nodelist loop does, into
// the block's own findings, records and log; stops at the first entry
// that ends the run.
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
    for (std::size_t i = 0; i < block.numbers.size(); ++i) {
      const std::string_view line = lineof(block, i);
      entry.line.assign(line);
      entry.linenumber = block.findings.line = block.numbers[i];
      try {
        parseentry(settings, entry, block.findings);
      } catch (FatalError& failure) {
        if (failure.entryfault) nameentryline(failure, line, block.numbers[i]);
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

void workerloop(EntryBlocks& blocks) {
  for (;;) {
    EntryBlock* block = nullptr;
    {
      std::unique_lock<std::mutex> lock(blocks.mutex);
      blocks.wake.wait(lock, [&] { return blocks.stopping || !blocks.queue.empty(); });
      if (blocks.queue.empty()) return;
      block = blocks.queue.front();
      blocks.queue.pop_front();
    }
    checkblock(*block, blocks.settings);
    {
      const std::lock_guard<std::mutex> lock(blocks.mutex);
      block->done = true;
    }
    blocks.finished.notify_all();
  }
}

// The block's results behind the run's: the log lines, the end of the hub
// pending before it, its findings and records; what it leaves pending.
void joinblock(EntryBlocks& blocks, EntryBlock& block) {
  EntryWork& work = blocks.work;
  // Checked on a copy that lacked values examined since, and its messages
  // may show them as written: checked again from the run's own.
  if (block.examined != examinedcount(work.rules) && block.rules.shownunexamined) {
    block.findings = Findings{};
    block.records = CrossEntryRecords{};
    block.log.clear();
    block.hub = RedundantHubState{};
    block.failure = nullptr;
    block.rules = work.rules;
    checkblock(block, blocks.settings);
  }
  writeheldlines(work.log, block.log);
  mergeexamined(work.rules, block.rules);
  if (block.failure) std::rethrow_exception(block.failure);
  if (blocks.settings.checkredundanthub && block.hubat != EntryWork::nohubstep) {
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

// Joins the first pending block once it is done; with wait, waits for it.
bool joinfirst(EntryBlocks& blocks, bool wait) {
  if (blocks.pending.empty()) return false;
  EntryBlock* first = blocks.pending.front().get();
  {
    std::unique_lock<std::mutex> lock(blocks.mutex);
    if (!first->done) {
      if (!wait) return false;
      blocks.finished.wait(lock, [&] { return first->done; });
    }
  }
  std::unique_ptr<EntryBlock> block = std::move(blocks.pending.front());
  blocks.pending.pop_front();
  joinblock(blocks, *block);
  return true;
}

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

std::unique_ptr<EntryBlock> newblock(EntryBlocks& blocks) {
  auto block = std::make_unique<EntryBlock>();
  block->position = blocks.scratch.position;
  block->hostsysop = blocks.scratch.hostsysop;
  block->text.reserve(blocks.blocklines * 64);
  block->ends.reserve(blocks.blocklines);
  block->numbers.reserve(blocks.blocklines);
  return block;
}

// The current block goes to the workers, or with none is checked and
// joined at once.
void cut(EntryBlocks& blocks) {
  std::unique_ptr<EntryBlock>& block = blocks.current;
  if (!block || block->numbers.empty()) return;
  block->rules = blocks.work.rules;
  block->rules.shownunexamined = false;
  block->examined = examinedcount(blocks.work.rules);
  if (blocks.threads.empty()) {
    checkblock(*block, blocks.settings);
    block->done = true;
    blocks.pending.push_back(std::move(block));
    joinfirst(blocks, true);
    return;
  }
  EntryBlock* handed = block.get();
  blocks.pending.push_back(std::move(block));
  {
    const std::lock_guard<std::mutex> lock(blocks.mutex);
    blocks.queue.push_back(handed);
  }
  blocks.wake.notify_one();
  while (blocks.pending.size() > blocks.maxpending) joinfirst(blocks, true);
}

void stopworkers(EntryBlocks& blocks) {
  {
    const std::lock_guard<std::mutex> lock(blocks.mutex);
    blocks.stopping = true;
    blocks.queue.clear();
  }
  blocks.wake.notify_all();
  for (std::thread& thread : blocks.threads) thread.join();
  blocks.threads.clear();
}

}  // namespace

EntryBlocks::~EntryBlocks() { stopworkers(*this); }

std::size_t defaultjobs() {
  const unsigned cores = std::thread::hardware_concurrency();
  return std::clamp<std::size_t>(cores, 1, maxdefaultjobs);
}

void startworkers(EntryBlocks& blocks, std::size_t jobs) {
  if (!blocks.threads.empty() || jobs < 2) return;
  blocks.maxpending = 4 * jobs;
  for (std::size_t i = 0; i < jobs; ++i) blocks.threads.emplace_back(workerloop, std::ref(blocks));
}

bool startspart(const Settings& settings, std::string_view line, std::string& scratch) {
  scratch.assign(line.substr(0, line.find(',')));
  if (!settings.checkcasesensitive) lowercase(scratch);
  const std::optional<Keyword> keyword = keywordnamed(scratch, settings.checkcasesensitive);
  return keyword && (*keyword == Keyword::zone || *keyword == Keyword::region || *keyword == Keyword::host ||
                     *keyword == Keyword::hub);
}

void addblockline(EntryBlocks& blocks, std::string_view line, std::int64_t number) {
  const bool part = startspart(blocks.settings, line, blocks.keyword);
  if (part && blocks.current && blocks.current->numbers.size() >= blocks.blocklines) cut(blocks);
  if (!blocks.current) blocks.current = newblock(blocks);
  EntryBlock& block = *blocks.current;
  block.text.append(line);
  block.ends.push_back(block.text.size());
  block.numbers.push_back(number);
  if (!part) return;
  // The next block's position and host sysop; a line the parser refuses
  // ends the run there, whatever follows. They come from the keyword,
  // number and sysop fields alone: the line is parsed up to the comma
  // after the sysop, which gives those fields as the whole line does.
  blocks.scratch.line.assign(line.substr(0, sysopfieldend(line)));
  try {
    parseentry(blocks.settings, blocks.scratch, blocks.scratchfindings);
  } catch (const FatalError&) {
  }
  blocks.scratchfindings = Findings{};
}

void finishblocks(EntryBlocks& blocks) {
  cut(blocks);
  while (joinfirst(blocks, true)) {
  }
  stopworkers(blocks);
}
