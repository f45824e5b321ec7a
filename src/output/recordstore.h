// Record stores of the cross-entry checks: records of signed 32-bit and
// 64-bit little-endian integers with the EntryPosition first, appended in
// nodelist order during the loop and read whole after it, in memory: in
// parts, so that the records of a block join the run's without a copy, and
// no record is split between two parts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "output/position.h"

constexpr std::size_t positionsize = 32;

struct RecordStore {
  std::vector<std::vector<unsigned char>> parts;  // in the order appended
  std::int64_t count = 0;                         // records appended
};

// Appends one record and counts it.
void appendrecord(RecordStore& records, const unsigned char* record, std::size_t size);
// Moves every record of from behind those of to, part by part.
void appendrecords(RecordStore& to, RecordStore&& from);

void putint32(unsigned char* p, std::int32_t value);
std::int32_t getint32(const unsigned char* p);
// A nodelist line number: eight bytes, little-endian.
constexpr std::size_t linesize = 8;
void putint64(unsigned char* p, std::int64_t value);
std::int64_t getint64(const unsigned char* p);
void putposition(unsigned char* p, const EntryPosition& position);
EntryPosition getposition(const unsigned char* p);
