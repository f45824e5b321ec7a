#include "engine/entryblocks.h"

#include <algorithm>
#include <utility>

#include "common/text.h"
#include "config/configreader.h"
#include "nodelist/keywords.h"
#include "nodelist/parser.h"
#include "output/fatal.h"
#include "output/log.h"

namespace {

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
      if (!block.entries[i]) continue;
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
      if (blocks.stopping) return;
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

// The block's lines through the checks of the list as a whole and the
// digest; the blocks come here in list order.
void listblock(EntryBlocks& blocks, const EntryBlock& block) {
  for (std::size_t i = 0; i < block.numbers.size(); ++i) {
    const std::string_view line = lineof(block, i);
    checklistline(blocks.work.list, blocks.settings, line, block.lineends[i]);
    if (blocks.digest != nullptr && block.entries[i]) addentryline(*blocks.digest, line);
  }
}

void listerloop(EntryBlocks& blocks) {
  for (;;) {
    EntryBlock* block = nullptr;
    {
      std::unique_lock<std::mutex> lock(blocks.mutex);
      blocks.listwake.wait(lock, [&] { return blocks.stopping || !blocks.listqueue.empty() || blocks.ending; });
      if (blocks.stopping || blocks.listqueue.empty()) return;
      block = blocks.listqueue.front();
      blocks.listqueue.pop_front();
    }
    try {
      listblock(blocks, *block);
    } catch (...) {
      // Nothing joins after this: the run ends with what failed.
      {
        const std::lock_guard<std::mutex> lock(blocks.mutex);
        if (!blocks.failure) blocks.failure = std::current_exception();
        blocks.stopping = true;
      }
      blocks.wake.notify_all();
      blocks.finished.notify_all();
      return;
    }
    {
      const std::lock_guard<std::mutex> lock(blocks.mutex);
      block->listed = true;
    }
    blocks.finished.notify_all();
  }
}

// The block's results behind the run's, in list order: the log lines, the
// end of the hub pending before it, its findings and records; what it
// leaves pending.
void joinblock(EntryBlocks& blocks, EntryBlock& block) {
  EntryWork& work = blocks.work;
  writeheldlines(work.log, block.log);
  mergemet(work.rules, block.rules);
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

// Joins the blocks in list order as they are checked, until the last one
// or a failure.
void joinerloop(EntryBlocks& blocks) {
  for (;;) {
    std::unique_ptr<EntryBlock> block;
    {
      std::unique_lock<std::mutex> lock(blocks.mutex);
      blocks.finished.wait(lock, [&] {
        return blocks.stopping ||
               (!blocks.pending.empty() && blocks.pending.front()->done && blocks.pending.front()->listed) ||
               (blocks.ending && blocks.pending.empty());
      });
      if (blocks.stopping || blocks.pending.empty()) return;
      block = std::move(blocks.pending.front());
      blocks.pending.pop_front();
    }
    // The reader may go on while this block joins.
    blocks.finished.notify_all();
    try {
      joinblock(blocks, *block);
    } catch (...) {
      {
        const std::lock_guard<std::mutex> lock(blocks.mutex);
        if (!blocks.failure) blocks.failure = std::current_exception();
      }
      blocks.finished.notify_all();
      return;
    }
  }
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
  block->lineends.reserve(blocks.blocklines);
  block->entries.reserve(blocks.blocklines);
  return block;
}

void rethrowfailure(EntryBlocks& blocks) {
  std::exception_ptr failure;
  {
    const std::lock_guard<std::mutex> lock(blocks.mutex);
    failure = blocks.failure;
  }
  if (failure) std::rethrow_exception(failure);
}

// The current block goes to the workers, or without threads is checked
// and joined at once.
void cut(EntryBlocks& blocks) {
  std::unique_ptr<EntryBlock>& block = blocks.current;
  if (!block || block->numbers.empty()) return;
  if (blocks.workers.empty()) {
    block->rules = blocks.started;
    checkblock(*block, blocks.settings);
    listblock(blocks, *block);
    joinblock(blocks, *block);
    block.reset();
    return;
  }
  EntryBlock* handed = block.get();
  {
    std::unique_lock<std::mutex> lock(blocks.mutex);
    handed->rules = blocks.started;
    blocks.pending.push_back(std::move(block));
    blocks.queue.push_back(handed);
    blocks.listqueue.push_back(handed);
  }
  blocks.wake.notify_one();
  blocks.listwake.notify_one();
  std::unique_lock<std::mutex> lock(blocks.mutex);
  blocks.finished.wait(lock, [&] { return blocks.failure || blocks.pending.size() <= blocks.maxpending; });
  lock.unlock();
  rethrowfailure(blocks);
}

void stopthreads(EntryBlocks& blocks) {
  {
    const std::lock_guard<std::mutex> lock(blocks.mutex);
    blocks.stopping = true;
    blocks.queue.clear();
    blocks.listqueue.clear();
  }
  blocks.wake.notify_all();
  blocks.listwake.notify_all();
  blocks.finished.notify_all();
  for (std::thread& thread : blocks.workers) thread.join();
  blocks.workers.clear();
  if (blocks.joiner.joinable()) blocks.joiner.join();
  if (blocks.lister.joinable()) blocks.lister.join();
}

}  // namespace

EntryBlocks::~EntryBlocks() { stopthreads(*this); }

void startworkers(EntryBlocks& blocks, std::size_t jobs) {
  if (!blocks.workers.empty() || jobs < 2) return;
  blocks.maxpending = 4 * jobs;
  for (std::size_t i = 0; i < jobs; ++i) blocks.workers.emplace_back(workerloop, std::ref(blocks));
  blocks.joiner = std::thread(joinerloop, std::ref(blocks));
  blocks.lister = std::thread(listerloop, std::ref(blocks));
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

void addblockline(EntryBlocks& blocks, std::string_view line, std::int64_t number, LineEnd end) {
  const bool entry = !line.empty() && line[0] != ';';
  const bool part = entry && startspart(blocks.settings, line, blocks.keyword);
  if (part && blocks.current && blocks.current->numbers.size() >= blocks.blocklines) cut(blocks);
  if (!blocks.current) blocks.current = newblock(blocks);
  EntryBlock& block = *blocks.current;
  block.text.append(line);
  block.ends.push_back(block.text.size());
  block.numbers.push_back(number);
  block.lineends.push_back(end);
  block.entries.push_back(entry);
  if (!part) return;
  // The next block's position and host sysop; a line the parser refuses
  // ends the run there, whatever follows. They come from the keyword,
  // number and sysop fields alone: the line is parsed up to the comma
  // after the sysop, which gives those fields as the whole line does.
  blocks.scratch.line.assign(line.substr(0, sysopfieldend(line)));
  try {
    parseentry(blocks.settings, blocks.scratch, blocks.scratchfindings);
    if (!blocks.rangeheld) blocks.rangeheld = positioninrange(blocks.scratch.position, blocks.settings);
  } catch (const FatalError&) {
  }
  blocks.scratchfindings = Findings{};
}

void finishblocks(EntryBlocks& blocks) {
  cut(blocks);
  if (!blocks.workers.empty()) {
    {
      const std::lock_guard<std::mutex> lock(blocks.mutex);
      blocks.ending = true;
    }
    blocks.finished.notify_all();
    blocks.listwake.notify_all();
    blocks.joiner.join();
    blocks.lister.join();
    rethrowfailure(blocks);
  }
  stopthreads(blocks);
}
