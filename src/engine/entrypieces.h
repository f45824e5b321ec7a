// The per-entry work on the jobs' threads for a list in a regular file (or
// in memory): a pipeline of oneTBB that gives the bytes out in large
// pieces, which the worker threads read, each into memory of its own (a
// stream's, an archive's member's or a pipe's, the first stage copies in
// turn, finding no line), and
// find the lines in themselves (where each begins and how it ends, a Ctrl-Z that ends the
// text, a line beyond the limit), take them through the checks of the list
// as a whole, hash the entry lines for the digest and pick out the fields
// of the part lines. What must go in list order is joined piece by piece
// in a serial stage: the line numbers, the position and host sysop at each
// part line (the part lines parsed up to their sysop field), the noteline
// hook, the pieces' checks of the list and hashes. There the lines are
// cut into blocks at part lines (a piece's lines before its first part
// line go to the block before), which go on as engine/entryblocks' do:
// checked on the workers, joined in list order. No line is copied again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

#include "config/settings.h"
#include "engine/steps.h"
#include "nodelist/entry.h"
#include "nodelist/listdigest.h"
#include "platform/fileat.h"
#include "platform/textfile.h"

// The list: a regular file, each piece read into memory of its own, a
// text in memory, or a stream (an archive's member, a pipe) whose bytes
// the first stage copies into each piece in turn, behind the unfinished
// line the piece before left.
struct ListText {
  const FileAt* file = nullptr;
  std::string_view bytes;  // without a file
  // Read from its next line on (the first to check): its end, a Ctrl-Z
  // and what follows it, damage, are the reader's to tell afterwards.
  TextReader* stream = nullptr;
  std::size_t from = 0;  // where the first line to check begins; it starts a part
  // Longer lines (without their line end) end the text, as
  // TextReader::limitlines has them.
  std::size_t linemost = static_cast<std::size_t>(-1);

  // Of a stream, what it says of its own, if anything.
  std::size_t size() const;
  // Up to size bytes from offset: fewer only at the end.
  std::size_t read(char* data, std::size_t size, std::size_t offset) const;
};

// Given every entry line and its number, in list order, one at a time.
using NoteLine = std::function<void(std::string_view line, std::int64_t number)>;

struct PieceRun {
  std::size_t jobs = 2;
  // The pieces in flight hold their bytes and their blocks' findings and
  // records: smaller ones, less memory at the same speed (1,000,000
  // entries, 15 cores, medians of 9 alternated runs: 16 KiB 0.709 s and
  // 163.4 MiB peak, 32 KiB 0.711 s and 166.0 MiB, 64 KiB 0.705 s and 170.5
  // MiB, 128 KiB 0.694 s and 175.6 MiB, under a load of 8 to 14).
  std::size_t piecebytes = std::size_t{32} << 10;
};

struct PiecesChecked {
  bool rangeheld = false;       // a part line lies in the report range
  std::int64_t lastnumber = 0;  // the number of the last line read
  bool toolong = false;         // the line after it is beyond the limit
  bool ctrlz = false;           // the text ended at a Ctrl-Z (not for a stream)
  std::int64_t afterctrlz = 0;  // bytes after it
};

// Every line of text from text.from on, from the state of the entry before
// it (position, host sysop) and the line number before it; joined into
// work (and digest, if given) as engine/entryblocks' checkinblocks joins
// them. The first failure of an entry is thrown after the blocks before
// it have joined.
PiecesChecked checkinpieces(const Settings& settings, EntryWork& work, ListDigest* digest, const NodelistEntry& before,
                            std::int64_t number, const ListText& text, const NoteLine& noteline, const PieceRun& run);
