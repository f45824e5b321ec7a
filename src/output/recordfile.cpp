/*
 * Collects fixed-size binary records in a work file and gives them back in one block. The order is
 * createrecordfile, appendrecord for the records, readallrecords, then discardrecordfile. The
 * record size is not stored, so appending and reading must use the same one. The put and get
 * functions convert between values and the bytes of a record.
 */
#include "output/recordfile.h"

#include <cstdio>

#include "output/fatal.h"
#include "platform/createfile.h"

bool createrecordfile(RecordFile& records, const std::string& path) {
  records.file = createworkfile(path);
  // Only a file this run created is ever deleted by it.
  records.path = records.file ? path : std::string();
  records.count = 0;
  return static_cast<bool>(records.file);
}

void appendrecord(RecordFile& records, const unsigned char* record, std::size_t size) {
  if (!records.file || std::fwrite(record, 1, size, records.file.get()) != size) failworkfilewrite(records.path);
  ++records.count;
}

std::vector<unsigned char> readallrecords(RecordFile& records, std::size_t size) {
  std::FILE* file = records.file.get();
  // The flush must come before the reading: C requires it when a stream turns from writing to
  // reading, and it brings out write errors still hidden in the buffer. ferror is asked before
  // rewind, which clears the error mark.
  if (file == nullptr || std::fflush(file) != 0 || std::ferror(file)) failworkfilewrite(records.path);
  std::rewind(file);
  const auto count = static_cast<std::size_t>(records.count);
  std::vector<unsigned char> data(count * size);
  // fread counts whole records, so a short file loses its incomplete tail: with 3 records of 40
  // bytes expected and 100 bytes there, got is 2 and data shrinks to 80 bytes.
  const std::size_t got = data.empty() ? 0 : std::fread(data.data(), size, count, file);
  data.resize(got * size);
  return data;
}

void discardrecordfile(RecordFile& records) {
  records.file.reset();
  // A file is deleted only once it has been created.
  if (!records.path.empty()) std::remove(records.path.c_str());
}

void putint32(unsigned char* p, std::int32_t value) {
  // Shifting an unsigned value gives the same bytes on every host: -2 is stored as FE FF FF FF.
  const auto u = static_cast<std::uint32_t>(value);
  p[0] = static_cast<unsigned char>(u);
  p[1] = static_cast<unsigned char>(u >> 8);
  p[2] = static_cast<unsigned char>(u >> 16);
  p[3] = static_cast<unsigned char>(u >> 24);
}

std::int32_t getint32(const unsigned char* p) {
  const std::uint32_t u = static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
                          (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
  return static_cast<std::int32_t>(u);
}

void putint64(unsigned char* p, std::int64_t value) {
  const auto u = static_cast<std::uint64_t>(value);
  for (std::size_t i = 0; i < 8; ++i) p[i] = static_cast<unsigned char>(u >> (8 * i));
}

std::int64_t getint64(const unsigned char* p) {
  std::uint64_t u = 0;
  for (std::size_t i = 0; i < 8; ++i) u |= static_cast<std::uint64_t>(p[i]) << (8 * i);
  return static_cast<std::int64_t>(u);
}

void putposition(unsigned char* p, const EntryPosition& e) {
  // This order is the file layout, eight integers in positionsize bytes; getposition must read the
  // same order.
  const std::int32_t values[8] = {codeof(e.level), codeof(e.keyword), e.zone, e.region, e.host, e.hub, e.net, e.node};
  for (std::size_t i = 0; i < 8; ++i) putint32(p + 4 * i, values[i]);
}

// Stored codes come back as they were, whatever they are: a damaged
// HoldDown.dat may hold any number.
EntryPosition getposition(const unsigned char* p) {
  return EntryPosition{static_cast<Level>(getint32(p)),
                       static_cast<Keyword>(getint32(p + 4)),
                       getint32(p + 8),
                       getint32(p + 12),
                       getint32(p + 16),
                       getint32(p + 20),
                       getint32(p + 24),
                       getint32(p + 28)};
}
