// Record files of the cross-entry checks: fixed-size binary records,
// signed 32-bit little-endian integers with the EntryPosition first,
// appended during the nodelist loop and read back whole after it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "output/position.h"
#include "platform/file.h"

constexpr std::size_t positionsize = 32;

struct RecordFile {
  std::string path;
  File file;
  std::int64_t count = 0;  // records appended
};

// Creates the file at path new, never through a link (a stale file or link
// of that name is removed first); false when it cannot be created, and then
// nothing of that name is deleted later.
bool createrecordfile(RecordFile& records, const std::string& path);
// Appends one record and counts it; a failed write is fatal
// ("Could not write work file.").
void appendrecord(RecordFile& records, const unsigned char* record, std::size_t size);
// Flushes, goes back to the start and reads every record of size bytes.
std::vector<unsigned char> readallrecords(RecordFile& records, std::size_t size);
// Closes the file and deletes it.
void discardrecordfile(RecordFile& records);

void putint32(unsigned char* p, std::int32_t value);
std::int32_t getint32(const unsigned char* p);
// A nodelist line number: eight bytes, little-endian.
constexpr std::size_t linesize = 8;
void putint64(unsigned char* p, std::int64_t value);
std::int64_t getint64(const unsigned char* p);
void putposition(unsigned char* p, const EntryPosition& position);
EntryPosition getposition(const unsigned char* p);
