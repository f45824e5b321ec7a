/*
 * Turns numbers and entry positions into a fixed byte layout and back, and moves whole records
 * between memory and an open file.
 */
#include "checks/recordfile.h"

#include "common/fatal.h"

void putint32(unsigned char* p, std::int32_t value) {
  const auto u = static_cast<std::uint32_t>(value);
  p[0] = static_cast<unsigned char>(u);
  p[1] = static_cast<unsigned char>(u >> 8);
  p[2] = static_cast<unsigned char>(u >> 16);
  p[3] = static_cast<unsigned char>(u >> 24);
}

std::int32_t getint32(const unsigned char* p) {
  // Each byte is widened to unsigned 32 bits first, as a promoted int could overflow when shifted
  // by 24. The bytes 02 01 00 00 give 258.
  const std::uint32_t u = static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
                          (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
  return static_cast<std::int32_t>(u);
}

void putposition(unsigned char* p, const EntryPosition& e) {
  const std::int32_t values[8] = {e.level, e.keyword, e.zone, e.region, e.host, e.hub, e.net, e.node};
  for (std::size_t i = 0; i < 8; ++i) putint32(p + 4 * i, values[i]);
}

// Reads the values in the order putposition writes them; the two must change together.
EntryPosition getposition(const unsigned char* p) {
  return EntryPosition{getint32(p),      getint32(p + 4),  getint32(p + 8),  getint32(p + 12),
                       getint32(p + 16), getint32(p + 20), getint32(p + 24), getint32(p + 28)};
}

void appendrecord(std::FILE* file, const std::string& path, const unsigned char* record, std::size_t size) {
  if (std::fwrite(record, 1, size, file) != size) failworkfilewrite(path);
}

std::vector<unsigned char> readallrecords(std::FILE* file, const std::string& path, std::size_t count,
                                          std::size_t size) {
  // Must come before rewind, which clears the error indicator. The flush brings out failures of
  // writes that were still buffered when appendrecord returned.
  if (std::fflush(file) != 0 || std::ferror(file)) failworkfilewrite(path);
  std::rewind(file);
  std::vector<unsigned char> data(count * size);
  const std::size_t got = data.empty() ? 0 : std::fread(data.data(), size, count, file);
  // Keeps only the whole records read: with 2.5 records in the file and a count of 3, two remain.
  data.resize(got * size);
  return data;
}
