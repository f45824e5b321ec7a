#include "engine/entrypieces.h"

#include <tbb/parallel_pipeline.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "checks/listintegrity.h"
#include "common/xxh3.h"
#include "engine/entryblock.h"
#include "engine/entryblocks.h"
#include "engine/handoff.h"
#include "nodelist/parser.h"
#include "output/fatal.h"
#include "platform/signals.h"

namespace {

constexpr std::size_t nowhere = std::string_view::npos;
constexpr char ctrlz = 26;

// What a piece reads past its end at first, for the line it ends in
// (lines are shorter as a rule); a longer one has it read again, with
// twice the room each time.
constexpr std::size_t tailguess = 4096;

// Room for the run's findings reserved once: grown by doubling as the
// blocks join, they were copied time and again on the one thread that
// joins (1,000,000 entries: appending the findings 0.08 s of the join
// stage's 0.10 s, with the room reserved 0.034 s, and a peak 2.5 MB
// lower). Room that is not filled costs no memory: it is mapped on its own
// and only its pages that are written count. An entry line takes about
// 100 bytes of the list, and gives seldom more than one finding.
void reserveforlist(Findings& findings, std::size_t listbytes) {
  constexpr std::size_t bytesperentry = 100;
  constexpr std::size_t textperfinding = 50;
  const std::size_t records = listbytes / bytesperentry;
  if (findings.records.empty() || findings.records.capacity() >= records) return;
  findings.records.reserve(records);
  findings.texts.reserve(records * textperfinding);
}

struct Piece {
  // The lines that begin in [begin, end): at begin itself only in the
  // first piece, which begins at a line; the last line runs on past end.
  std::size_t begin = 0;
  std::size_t end = 0;
  bool first = false;
  bool firstline = false;  // its first line is the list's first
  bool last = false;       // no bytes: the pieces are done
  // A stream's piece holds its bytes from begin to readend already, whole
  // when the stream ended there.
  bool streamed = false;
  std::size_t readend = 0;
  bool whole = false;
  // Its lines, the checks of the list on them and their hashes; after the
  // join of pieces, the block that starts at its first part line.
  EntryBlock block;
  std::vector<std::size_t> parts;  // the part lines among them
  std::string fields;              // their fields (partfields), one after the other
  std::vector<std::size_t> fieldends;
  bool toolong = false;         // the line after its lines is beyond the limit
  std::size_t ctrlz = nowhere;  // where a Ctrl-Z ends the text
  // The bytes its lines are views of, and the pieces whose lines all went
  // to its block: given back with it once the block is joined.
  std::vector<char> buffer;
  std::vector<Piece*> absorbed;
};

// The pieces, taken and given back by any stage.
class PiecePool {
 public:
  Piece* take() {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (spare_.empty()) return owned_.emplace_back(std::make_unique<Piece>()).get();
    Piece* piece = spare_.back();
    spare_.pop_back();
    return piece;
  }
  void give(Piece* piece) {
    const std::lock_guard<std::mutex> lock(mutex_);
    spare_.push_back(piece);
  }

 private:
  std::mutex mutex_;
  std::vector<std::unique_ptr<Piece>> owned_;
  std::vector<Piece*> spare_;
};

// The first stage's state: where the next piece begins, and where a piece
// found the end of the text (no piece begins after it).
struct PieceCutter {
  std::size_t next = 0;
  bool lastgiven = false;
  // A stream's bytes of the line the last piece left unfinished, and
  // whether it has given its last.
  std::vector<char> carry;
  bool streamended = false;
  std::atomic<std::size_t> stopat{nowhere};
};

// The serial join of pieces: what the lines so far leave for the next.
struct PieceJoin {
  PieceJoin(const Settings& s, EntryWork& w, ListDigest* d, const NoteLine& n, std::int64_t before)
      : settings(s), work(w), digest(d), noteline(n), number(before) {}

  const Settings& settings;
  EntryWork& work;
  ListDigest* digest;
  const NoteLine& noteline;
  std::int64_t number;
  NodelistEntry scratch;
  Findings scratchfindings;
  Piece* held = nullptr;  // its block, until the next part line
  bool ended = false;     // a piece ended the text: what follows is none of it
  bool rangeheld = false;
  bool toolong = false;
  std::size_t ctrlz = nowhere;
};

struct HandoffTags {
  char start, cut, pieces, join, end;
};
const HandoffTags tags{};

void addline(EntryBlock& block, std::string_view line, LineEnd end) {
  block.lines.push_back(line);
  block.lineends.push_back(end);
}

// The bytes of the list a piece has read: [base, end) of the list, whole
// when they run to its end.
struct Window {
  const char* data = nullptr;
  std::size_t base = 0;
  std::size_t end = 0;
  bool whole = false;

  const char* at(std::size_t offset) const { return data + (offset - base); }
  std::size_t offsetat(const char* p) const { return base + static_cast<std::size_t>(p - data); }
  std::string_view view(std::size_t offset, std::size_t size) const { return {at(offset), size}; }
  // The first LF in [from, upto), or nowhere.
  std::size_t lf(std::size_t from, std::size_t upto) const {
    const void* found = std::memchr(at(from), '\n', upto - from);
    return found == nullptr ? nowhere : offsetat(static_cast<const char*>(found));
  }
};

// Where the lines found end, for the Ctrl-Z looked for among their bytes;
// where a line beyond the limit begins, if one does.
struct Found {
  std::size_t from = 0;
  std::size_t scanned = 0;
  std::size_t longat = nowhere;
};

// The lines that begin in the piece, each to its line end as TextReader
// reads them (LF or CR LF ends a line, a lone CR does not), the last on
// past the piece's end; a line beyond the limit ends them. False when the
// window ends before the last of them does: it must be read further.
bool findlines(Piece& piece, const Window& w, std::size_t linemost, Found& found) {
  // Bytes a shrunk file no longer has are none of its lines.
  const std::size_t end = std::min(piece.end, w.end);
  std::size_t at = piece.begin;
  if (!piece.first) {
    const std::size_t lf = piece.begin - 1 < end ? w.lf(piece.begin - 1, end - 1) : nowhere;
    if (lf == nowhere) {
      found.from = found.scanned = piece.begin;
      return true;
    }
    at = lf + 1;
  }
  found.from = at;
  while (at < end) {
    // No line end within this many bytes of its start ends a line beyond
    // the limit, CR LF and all.
    const std::size_t rest = w.end - at;
    const bool limited = linemost < rest;  // the limit falls among the bytes read
    const std::size_t window = limited ? std::min(rest, linemost + 2) : rest;
    const std::size_t lf = w.lf(at, at + window);
    if (lf == nowhere) {
      if (limited && (window < rest || rest > linemost + 1)) {
        found.longat = at;
        found.scanned = at + linemost + 1;
      } else if (!w.whole) {
        return false;
      } else if (limited) {
        found.longat = at;
        found.scanned = w.end;
      } else {
        addline(piece.block, w.view(at, rest), LineEnd::none);
        found.scanned = w.end;
      }
      return true;
    }
    std::size_t stop = lf;
    LineEnd lineend = LineEnd::lf;
    if (stop > at && *w.at(stop - 1) == '\r') {
      --stop;
      lineend = LineEnd::crlf;
    }
    if (stop - at > linemost) {
      found.longat = at;
      found.scanned = std::min(lf, at + linemost + 1);
      return true;
    }
    addline(piece.block, w.view(at, stop - at), lineend);
    at = lf + 1;
  }
  found.scanned = at;
  return true;
}

// A Ctrl-Z among the bytes the lines took ends the text there: the lines
// after it go, the one it lies in ends at it (unended), a line beyond the
// limit that it shortens enough is one. What TextReader gives.
void cutatctrlz(Piece& piece, const Window& w, Found& found) {
  if (found.scanned <= found.from) return;
  const void* hit = std::memchr(w.at(found.from), ctrlz, found.scanned - found.from);
  if (hit == nullptr) return;
  const std::size_t z = w.offsetat(static_cast<const char*>(hit));
  piece.ctrlz = z;
  EntryBlock& block = piece.block;
  // The text ends before a line beyond the limit is over it.
  const std::size_t longstart = std::exchange(found.longat, nowhere);
  std::size_t linestart = nowhere;
  if (longstart != nowhere && z >= longstart) {
    linestart = longstart;
  } else {
    // The line it lies in is the last that begins before it.
    while (!block.lines.empty() && w.offsetat(block.lines.back().data()) > z) {
      block.lines.pop_back();
      block.lineends.pop_back();
    }
    if (block.lines.empty()) return;
    linestart = w.offsetat(block.lines.back().data());
    block.lines.pop_back();
    block.lineends.pop_back();
  }
  if (z > linestart) addline(block, w.view(linestart, z - linestart), LineEnd::none);
}

// The piece's bytes read into its buffer, from the byte before it (the end
// of the line before) to tail bytes past it.
Window readpiece(Piece& piece, const ListText& text, std::size_t tail) {
  Window w;
  w.base = piece.first ? piece.begin : piece.begin - 1;
  const std::size_t size = text.size();
  const std::size_t want = std::min(size, piece.end + std::min(tail, size)) - w.base;
  piece.buffer.resize(want);
  const std::size_t got = text.read(piece.buffer.data(), want, w.base);
  w.data = piece.buffer.data();
  w.end = w.base + got;
  // A file that shrank ends where its bytes do.
  w.whole = w.end == size || got < want;
  return w;
}

// The piece's lines through the checks of the list as a whole (the list's
// first line apart), their hashes, and the fields of its part lines.
void takelines(Piece& piece, const Settings& settings, bool hashes) {
  EntryBlock& block = piece.block;
  std::string keyword;
  std::string fields;
  for (std::size_t i = 0; i < block.lines.size(); ++i) {
    const std::string_view line = block.lines[i];
    const bool entry = !line.empty() && line[0] != ';';
    block.entries.push_back(entry);
    if (!piece.firstline || i > 0) checkpieceline(block.list, settings, line, block.lineends[i]);
    if (!entry) continue;
    if (hashes) block.hashes.push_back(xxh3(line));
    if (!startspart(settings, line, keyword)) continue;
    piece.parts.push_back(i);
    partfields(line, fields);
    piece.fields.append(fields);
    piece.fieldends.push_back(piece.fields.size());
  }
}

void cutpiece(Piece& piece, const Settings& settings, const ListText& text, bool hashes, PieceCutter& cutter) {
  EntryBlock& block = piece.block;
  clearresults(block);
  block.listjoined = true;
  piece.parts.clear();
  piece.fields.clear();
  piece.fieldends.clear();
  piece.absorbed.clear();
  piece.ctrlz = nowhere;
  Window w;
  Found found;
  for (std::size_t tail = tailguess;; tail *= 2) {
    block.lines.clear();
    block.lineends.clear();
    // A stream's piece ends at a line end, or holds a line beyond the
    // limit: its lines need no more bytes.
    w = piece.streamed ? Window{piece.buffer.data(), piece.begin, piece.readend, piece.whole}
                       : readpiece(piece, text, tail);
    found = Found{};
    if (findlines(piece, w, text.linemost, found) || piece.streamed) break;
  }
  block.entries.clear();
  cutatctrlz(piece, w, found);
  piece.toolong = found.longat != nowhere;
  if (piece.toolong || piece.ctrlz != nowhere) {
    // No piece after this one is given out.
    std::size_t stop = cutter.stopat.load();
    while (piece.end < stop && !cutter.stopat.compare_exchange_weak(stop, piece.end)) {
    }
  }
  takelines(piece, settings, hashes);
}

// Up to size bytes of the stream into data, fewer only at its end.
std::size_t readfully(TextReader& stream, char* data, std::size_t size) {
  std::size_t got = 0;
  while (got < size) {
    const std::size_t n = stream.readbytes(data + got, size - got);
    if (n == 0) break;
    got += n;
  }
  return got;
}

// The stream's next bytes copied into the piece behind the unfinished line
// the piece before left, until a line end is among them, the stream ends,
// or they hold a line beyond the limit. The piece's lines end at its last
// LF; the bytes after it go on to the next piece.
void fillpiece(Piece& piece, PieceCutter& cutter, TextReader& stream, std::size_t linemost, std::size_t piecebytes) {
  std::vector<char>& buffer = piece.buffer;
  buffer.assign(cutter.carry.begin(), cutter.carry.end());
  std::size_t lastlf = nowhere;
  bool ended = false;
  while (lastlf == nowhere && !ended && (buffer.size() < 2 || buffer.size() - 2 <= linemost)) {
    const std::size_t old = buffer.size();
    buffer.resize(old + piecebytes);
    const std::size_t got = readfully(stream, buffer.data() + old, piecebytes);
    buffer.resize(old + got);
    ended = got < piecebytes;
    const void* lf = got == 0 ? nullptr : memrchr(buffer.data() + old, '\n', got);
    if (lf != nullptr) lastlf = static_cast<std::size_t>(static_cast<const char*>(lf) - buffer.data());
  }
  piece.begin = cutter.next;
  cutter.carry.clear();
  if (ended) {
    // A source that failed ends before the line it broke off, as
    // TextReader has it.
    if (!stream.failure().empty()) buffer.resize(lastlf == nowhere ? 0 : lastlf + 1);
    piece.end = piece.begin + buffer.size();
    cutter.streamended = true;
  } else if (lastlf != nowhere) {
    piece.end = piece.begin + lastlf + 1;
    cutter.carry.assign(buffer.begin() + static_cast<std::ptrdiff_t>(lastlf + 1), buffer.end());
  } else {
    // A line beyond the limit: the piece's one line, which ends the text.
    piece.end = piece.begin + 1;
    cutter.streamended = true;
  }
  piece.readend = piece.begin + buffer.size();
  piece.whole = ended;
  cutter.next = piece.end;
}

// The piece without bytes that ends the pieces, once; then none.
Piece* endpiece(PieceCutter& cutter, PiecePool& pool) {
  if (cutter.lastgiven) return nullptr;
  cutter.lastgiven = true;
  Piece* piece = pool.take();
  piece->last = true;
  return piece;
}

// The stream's next piece, then one without bytes that ends them. Each
// begins at a line.
Piece* nextstreampiece(PieceCutter& cutter, PiecePool& pool, const ListText& text, std::size_t piecebytes,
                       bool fromfirst) {
  if (cutter.streamended || cutter.next >= cutter.stopat.load()) {
    return endpiece(cutter, pool);
  }
  Piece* piece = pool.take();
  piece->last = false;
  piece->streamed = true;
  piece->first = true;
  piece->firstline = cutter.next == text.from && fromfirst;
  fillpiece(*piece, cutter, *text.stream, text.linemost, piecebytes);
  return piece;
}

// The next piece, then one without bytes that ends them.
Piece* nextpiece(PieceCutter& cutter, PiecePool& pool, const ListText& text, std::size_t piecebytes, bool fromfirst) {
  const std::size_t size = text.size();
  if (cutter.next >= size || cutter.next >= cutter.stopat.load()) {
    return endpiece(cutter, pool);
  }
  Piece* piece = pool.take();
  piece->last = false;
  piece->begin = cutter.next;
  piece->end = std::min(size, cutter.next + piecebytes);
  piece->first = cutter.next == text.from;
  piece->firstline = piece->first && fromfirst;
  cutter.next = piece->end;
  return piece;
}

// The piece's lines in list order: their numbers, the checks of the list
// and the digest joined, every entry line noted.
void joinlines(PieceJoin& join, Piece& piece) {
  EntryBlock& block = piece.block;
  block.firstnumber = join.number + 1;
  join.number += static_cast<std::int64_t>(block.lines.size());
  ListIntegrityState& list = join.work.list;
  if (piece.firstline && !block.lines.empty()) checklistline(list, join.settings, block.lines[0], block.lineends[0]);
  joinlistpiece(list, join.settings, block.list);
  if (join.digest != nullptr)
    for (const std::uint64_t hash : block.hashes) addentryhash(*join.digest, hash);
  if (!join.noteline) return;
  for (std::size_t i = 0; i < block.lines.size(); ++i)
    if (block.entries[i]) join.noteline(block.lines[i], block.firstnumber + static_cast<std::int64_t>(i));
}

// The piece's lines before its first part line to the end of the block
// before it.
void movelead(Piece& piece, EntryBlock& to) {
  EntryBlock& from = piece.block;
  const std::size_t lead = piece.parts.empty() ? from.lines.size() : piece.parts.front();
  if (lead == 0) return;
  const auto n = static_cast<std::ptrdiff_t>(lead);
  to.lines.insert(to.lines.end(), from.lines.begin(), from.lines.begin() + n);
  to.lineends.insert(to.lineends.end(), from.lineends.begin(), from.lineends.begin() + n);
  to.entries.insert(to.entries.end(), from.entries.begin(), from.entries.begin() + n);
  from.lines.erase(from.lines.begin(), from.lines.begin() + n);
  from.lineends.erase(from.lineends.begin(), from.lineends.begin() + n);
  from.entries.erase(from.entries.begin(), from.entries.begin() + n);
  from.firstnumber += static_cast<std::int64_t>(lead);
}

// The piece's block starts from the state the lines before it leave; its
// part lines, parsed up to their sysop field, give the next one's. A line
// the parser refuses ends the run at its block's check, whatever follows.
void placeparts(PieceJoin& join, Piece& piece) {
  piece.block.position = join.scratch.position;
  piece.block.hostsysop = join.scratch.hostsysop;
  std::size_t begin = 0;
  for (const std::size_t end : piece.fieldends) {
    join.scratch.line.assign(piece.fields, begin, end - begin);
    begin = end;
    try {
      parseentry(join.settings, join.scratch, join.scratchfindings);
      if (!join.rangeheld) join.rangeheld = positioninrange(join.scratch.position, join.settings);
    } catch (const FatalError&) {
    }
    join.scratchfindings = Findings{};
  }
}

// The piece joined behind the lines before it; what goes on to be checked:
// the block before it once its part line has begun the next, or nothing.
Piece* joinpiece(PieceJoin& join, Piece* piece, PiecePool& pool) {
  if (piece->last || join.ended) {
    Piece* const block = piece->last ? std::exchange(join.held, nullptr) : nullptr;
    pool.give(piece);
    return block;
  }
  joinlines(join, *piece);
  if (piece->toolong || piece->ctrlz != nowhere) {
    join.ended = true;
    join.toolong = piece->toolong;
    join.ctrlz = piece->ctrlz;
  }
  if (join.held != nullptr) movelead(*piece, join.held->block);
  placeparts(join, *piece);
  if (join.held != nullptr && piece->block.lines.empty()) {
    // Its lines, if any, are the held block's now, its bytes too.
    join.held->absorbed.push_back(piece);
    return nullptr;
  }
  return std::exchange(join.held, piece);
}

}  // namespace

std::size_t ListText::size() const {
  if (file != nullptr) return file->size();
  if (stream == nullptr) return bytes.size();
  const std::optional<std::int64_t> known = stream->knownsize();
  return known && *known > 0 ? static_cast<std::size_t>(*known) : 0;
}

std::size_t ListText::read(char* data, std::size_t size, std::size_t offset) const {
  if (file != nullptr) return file->read(data, size, offset);
  if (offset >= bytes.size()) return 0;
  const std::size_t n = std::min(size, bytes.size() - offset);
  std::memcpy(data, bytes.data() + offset, n);
  return n;
}

PiecesChecked checkinpieces(const Settings& settings, EntryWork& work, ListDigest* digest, const NodelistEntry& before,
                            std::int64_t number, const ListText& text, const NoteLine& noteline, const PieceRun& run) {
  const RuleState started = work.rules;
  const std::size_t jobs = std::max<std::size_t>(run.jobs, 1);
  // Four pieces per thread in flight, as engine/entryblocks' blocks.
  const std::size_t tokens = 4 * jobs;
  const std::size_t piecebytes = std::max<std::size_t>(run.piecebytes, 1);
  PiecePool pool;
  PieceCutter cutter;
  cutter.next = text.from;
  PieceJoin join(settings, work, digest, noteline, number);
  join.scratch.position = before.position;
  join.scratch.hostsysop = before.hostsysop;
  const auto cut = [&](tbb::flow_control& control) -> Piece* {
    Handoff handoff(&tags.start, &tags.end, &tags.cut);
    stopifinterrupted();
    Piece* piece = text.stream != nullptr ? nextstreampiece(cutter, pool, text, piecebytes, number == 0)
                                          : nextpiece(cutter, pool, text, piecebytes, number == 0);
    if (piece == nullptr) {
      control.stop();
      return nullptr;
    }
    handoff.item(piece);
    return piece;
  };
  const auto lines = [&](Piece* piece) {
    Handoff handoff(&tags.start, &tags.end);
    handoff.item(piece);
    if (!piece->last) cutpiece(*piece, settings, text, digest != nullptr, cutter);
    return piece;
  };
  const auto pieces = [&](Piece* piece) {
    Handoff handoff(&tags.start, &tags.end, &tags.pieces);
    handoff.item(piece);
    Piece* block = joinpiece(join, piece, pool);
    if (block != nullptr) handingover(block);
    return block;
  };
  const auto check = [&](Piece* block) {
    if (block == nullptr) return block;
    Handoff handoff(&tags.start, &tags.end);
    handoff.item(block);
    restartrules(block->block.rules, started);
    checkblock(block->block, settings);
    return block;
  };
  const auto joined = [&](Piece* block) {
    if (block == nullptr) return;
    Handoff handoff(&tags.start, &tags.end, &tags.join);
    handoff.item(block);
    // Once the first block's findings have been taken over whole.
    reserveforlist(work.findings, text.size());
    joinblock(work, settings, digest, block->block);
    for (Piece* const absorbed : block->absorbed) pool.give(absorbed);
    pool.give(block);
  };
  using tbb::filter_mode;
  const tbb::filter<void, void> stages = tbb::make_filter<void, Piece*>(filter_mode::serial_in_order, cut) &
                                         tbb::make_filter<Piece*, Piece*>(filter_mode::parallel, lines) &
                                         tbb::make_filter<Piece*, Piece*>(filter_mode::serial_in_order, pieces) &
                                         tbb::make_filter<Piece*, Piece*>(filter_mode::parallel, check) &
                                         tbb::make_filter<Piece*, void>(filter_mode::serial_in_order, joined);
  runpipeline(jobs, tokens, stages, &tags.start, &tags.end);
  PiecesChecked checked{join.rangeheld, join.number, join.toolong, join.ctrlz != nowhere, 0};
  if (checked.ctrlz && text.stream == nullptr)
    checked.afterctrlz = static_cast<std::int64_t>(text.size() - join.ctrlz - 1);
  return checked;
}
