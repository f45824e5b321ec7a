#include "output/recordstore.h"

#include <utility>

void appendrecord(RecordStore& records, const unsigned char* record, std::size_t size) {
  if (records.parts.empty()) records.parts.emplace_back();
  std::vector<unsigned char>& part = records.parts.back();
  part.insert(part.end(), record, record + size);
  ++records.count;
}

void appendrecords(RecordStore& to, RecordStore&& from) {
  for (std::vector<unsigned char>& part : from.parts)
    if (!part.empty()) to.parts.push_back(std::move(part));
  to.count += from.count;
  from = RecordStore{};
}

void putint32(unsigned char* p, std::int32_t value) {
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
