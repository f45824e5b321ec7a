// Record stores of the cross-entry checks, appended in nodelist order during
// the loop and read whole after it, in memory: in parts, so that the
// records of a block join the run's without a copy, and no record is split
// between two parts. Records of fixed size hold signed 32-bit and 64-bit
// little-endian integers with the EntryPosition first; entry records hold
// an entry's position and line told by what changed since the record
// before them in their part (a few bytes where a full one takes forty),
// and a text behind them if the store has texts.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "output/position.h"

constexpr std::size_t positionsize = 32;

// Where records of a store can be read from without those before them: the
// byte at in part, where the record numbered number (from 0) begins.
struct RecordStart {
  std::uint32_t part = 0;
  std::uint32_t at = 0;
  std::int64_t number = 0;
};

struct RecordStore {
  std::vector<std::vector<unsigned char>> parts;  // in the order appended
  std::int64_t count = 0;                         // records appended
  // Where the records of each store joined by appendrecords begin, in
  // order: the first of them is told in full.
  std::vector<RecordStart> starts;
  // The last entry record of the last part, which the next one is told
  // against; after a restart (and in a new part) the empty position and
  // line 0, and the next record says so.
  EntryPosition lastposition;
  std::int64_t lastline = 0;
  bool restarted = true;
};

// A part is closed at this size, so that an offset into it fits 32 bits.
constexpr std::size_t recordpartmax = std::size_t{1} << 30;
// Appends one record and counts it.
void appendrecord(RecordStore& records, const unsigned char* record, std::size_t size);
// Puts every record of from behind those of to, copied into parts of
// to's own (the first of a megabyte, the next mapped); from is left empty.
void appendrecords(RecordStore& to, RecordStore&& from);

// Appends one entry record and counts it; text (at most 255 bytes) only in
// a store with texts, where every record has one.
void appendentryrecord(RecordStore& records, const EntryPosition& position, std::int64_t line);
void appendentryrecord(RecordStore& records, const EntryPosition& position, std::int64_t line, std::string_view text);

// The next entry record is told in full.
void restartentryrecords(RecordStore& records);
// The same at a Zone, Region, Host or Hub entry: collectors call it for
// every entry, recorded or not. Blocks of entries start there, so a record
// has the same bytes in a block's store as in the run's.
void restartatpart(RecordStore& records, const EntryPosition& entry);

// An entry record as read back; part and textat (its text's offset in the
// part) tell where it is, and order the records as they were appended.
struct EntryRecord {
  EntryPosition position;
  std::int64_t line = 0;
  std::string_view text;
  std::uint32_t part = 0;
  std::uint32_t textat = 0;
};

// The store cut where records can be read on their own: the first span
// begins with the first record, each next one at a start; a span ends
// where the next begins, the last at recordsend. Threads read the spans
// of one store each with a reader of its own.
std::vector<RecordStart> recordspans(const RecordStore& records);
// Behind the last record: in no part, numbered count.
RecordStart recordsend(const RecordStore& records);

// Reads the entry records of a store front to back, or those from one
// start up to another (recordspans); withtext as they were appended.
class EntryRecordReader {
 public:
  EntryRecordReader(const RecordStore& records, bool withtext)
      : records_(records), withtext_(withtext), endpart_(records.parts.size()) {}
  EntryRecordReader(const RecordStore& records, bool withtext, const RecordStart& from, const RecordStart& to)
      : records_(records), withtext_(withtext), part_(from.part), at_(from.at), endpart_(to.part), endat_(to.at) {}
  // The next record into record; false after the last one.
  bool next(EntryRecord& record);

 private:
  const RecordStore& records_;
  bool withtext_;
  std::size_t part_ = 0;
  std::size_t at_ = 0;
  std::size_t endpart_;
  std::size_t endat_ = 0;
  EntryPosition position_;
  std::int64_t line_ = 0;
};

// The text of the record whose text is at textat in part.
std::string_view entryrecordtext(const RecordStore& records, std::uint32_t part, std::uint32_t textat);

// A nodelist line number: eight bytes, little-endian (putint64).
constexpr std::size_t linesize = 8;
void putposition(unsigned char* p, const EntryPosition& position);
EntryPosition getposition(const unsigned char* p);
