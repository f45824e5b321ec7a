#include "output/recordstore.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <utility>

#include "common/littleendian.h"
#include "platform/mappedmemory.h"

namespace {

// The flags byte of an entry record: whether it is told against the empty
// position and line 0 rather than the record before it, and which numbers
// follow, in this order, each a varint (LEB128) of the new value
// zigzagged: level and keyword together, zone, region, host, hub, net; the
// node always follows, as its difference from the previous one, and the
// line's difference only when it is not 1.
constexpr unsigned fullbit = 1;
constexpr unsigned codesbit = 2;
constexpr unsigned zonebit = 4;
constexpr unsigned regionbit = 8;
constexpr unsigned hostbit = 16;
constexpr unsigned hubbit = 32;
constexpr unsigned netbit = 64;
constexpr unsigned linebit = 128;

constexpr std::size_t varintmax = 10;
// Flags, seven numbers of 32 bits, the node's and the line's differences, a text.
constexpr std::size_t entryrecordmax = 1 + 7 * 5 + 2 * varintmax + 1 + 255;

unsigned char* putvarint(unsigned char* p, std::uint64_t value) {
  while (value >= 0x80) {
    *p++ = static_cast<unsigned char>(value | 0x80);
    value >>= 7;
  }
  *p++ = static_cast<unsigned char>(value);
  return p;
}

std::uint64_t getvarint(const unsigned char*& p) {
  std::uint64_t value = 0;
  for (unsigned shift = 0;; shift += 7) {
    const unsigned char byte = *p++;
    value |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
    if (byte < 0x80) return value;
  }
}

std::uint64_t zigzag(std::int64_t v) {
  return (static_cast<std::uint64_t>(v) << 1) ^ static_cast<std::uint64_t>(v >> 63);
}
std::int64_t unzigzag(std::uint64_t u) { return static_cast<std::int64_t>(u >> 1) ^ -static_cast<std::int64_t>(u & 1); }

// The part the next record of size bytes goes into.
std::vector<unsigned char>& partfor(RecordStore& records, std::size_t size) {
  if (records.parts.empty() || records.parts.back().size() + size > recordpartmax) {
    records.parts.emplace_back();
    restartentryrecords(records);
  }
  return records.parts.back();
}

}  // namespace

void appendrecord(RecordStore& records, const unsigned char* record, std::size_t size) {
  if (records.parts.empty()) records.parts.emplace_back();
  std::vector<unsigned char>& part = records.parts.back();
  part.insert(part.end(), record, record + size);
  ++records.count;
}

void restartentryrecords(RecordStore& records) {
  records.lastposition = EntryPosition{};
  records.lastline = 0;
  records.restarted = true;
}

void restartatpart(RecordStore& records, const EntryPosition& entry) {
  const Keyword k = entry.keyword;
  if (k == Keyword::zone || k == Keyword::region || k == Keyword::host || k == Keyword::hub)
    restartentryrecords(records);
}

void appendrecords(RecordStore& to, RecordStore&& from) {
  // Copied into parts of the joining thread, mapped from the second on
  // (platform/mappedmemory.h): the stores' pages go back to the system when the final
  // steps free them, where thousands of small parts would stay with the
  // allocator and the workers' arenas. A worker reuses what it gave up for
  // its next block.
  bool moved = false;
  for (const std::vector<unsigned char>& part : from.parts) {
    if (part.empty()) continue;
    if (to.parts.empty() || to.parts.back().capacity() - to.parts.back().size() < part.size()) {
      const std::size_t size = std::max(part.size(), to.parts.empty() ? mappedfrom - 1 : mappedsize);
      to.parts.emplace_back();
      to.parts.back().reserve(size);
    }
    // A new part's first record is told in full (partfor): from's first
    // one can be read without those before it.
    if (!moved)
      to.starts.push_back(RecordStart{static_cast<std::uint32_t>(to.parts.size() - 1),
                                      static_cast<std::uint32_t>(to.parts.back().size()), to.count});
    to.parts.back().insert(to.parts.back().end(), part.begin(), part.end());
    moved = true;
  }
  // The next record follows from's last one, in from's last part.
  if (moved) {
    to.lastposition = from.lastposition;
    to.lastline = from.lastline;
    to.restarted = from.restarted;
  }
  to.count += from.count;
  from = RecordStore{};
}

namespace {

void appendentry(RecordStore& records, const EntryPosition& position, std::int64_t line, const std::string_view* text) {
  std::array<unsigned char, entryrecordmax> record;
  // Told against the last record of the part it goes into, which a new part
  // resets: the largest size it can take decides that.
  std::vector<unsigned char>& part = partfor(records, entryrecordmax);
  const EntryPosition& last = records.lastposition;
  unsigned char* p = record.data() + 1;
  unsigned flags = records.restarted ? fullbit : 0;
  const auto put = [&](unsigned bit, std::int32_t value, std::int32_t before) {
    if (value == before) return;
    flags |= bit;
    p = putvarint(p, zigzag(value));
  };
  if (position.level != last.level || position.keyword != last.keyword) {
    flags |= codesbit;
    p = putvarint(p, zigzag(codeof(position.level)));
    p = putvarint(p, zigzag(codeof(position.keyword)));
  }
  put(zonebit, position.zone, last.zone);
  put(regionbit, position.region, last.region);
  put(hostbit, position.host, last.host);
  put(hubbit, position.hub, last.hub);
  put(netbit, position.net, last.net);
  p = putvarint(p, zigzag(std::int64_t{position.node} - last.node));
  const std::uint64_t step = static_cast<std::uint64_t>(line) - static_cast<std::uint64_t>(records.lastline);
  if (step != 1) {
    flags |= linebit;
    p = putvarint(p, step);
  }
  record[0] = static_cast<unsigned char>(flags);
  if (text != nullptr) {
    *p++ = static_cast<unsigned char>(text->size());
    std::memcpy(p, text->data(), text->size());
    p += text->size();
  }
  part.insert(part.end(), record.data(), p);
  records.lastposition = position;
  records.lastline = line;
  records.restarted = false;
  ++records.count;
}

}  // namespace

void appendentryrecord(RecordStore& records, const EntryPosition& position, std::int64_t line) {
  appendentry(records, position, line, nullptr);
}

void appendentryrecord(RecordStore& records, const EntryPosition& position, std::int64_t line, std::string_view text) {
  // Its size is one byte.
  if (text.size() > 255) throw std::bad_alloc();
  appendentry(records, position, line, &text);
}

std::vector<RecordStart> recordspans(const RecordStore& records) {
  std::vector<RecordStart> spans;
  spans.reserve(records.starts.size() + 1);
  const bool first = !records.starts.empty() && records.starts.front().number == 0;
  if (!first) spans.push_back(RecordStart{});
  spans.insert(spans.end(), records.starts.begin(), records.starts.end());
  return spans;
}

RecordStart recordsend(const RecordStore& records) {
  return RecordStart{static_cast<std::uint32_t>(records.parts.size()), 0, records.count};
}

bool EntryRecordReader::next(EntryRecord& record) {
  while (part_ < endpart_ && at_ >= records_.parts[part_].size()) {
    ++part_;
    at_ = 0;
    position_ = EntryPosition{};
    line_ = 0;
  }
  if (part_ > endpart_ || (part_ == endpart_ && at_ >= endat_)) return false;
  const std::vector<unsigned char>& part = records_.parts[part_];
  const unsigned char* p = part.data() + at_;
  const unsigned flags = *p++;
  if ((flags & fullbit) != 0) {
    position_ = EntryPosition{};
    line_ = 0;
  }
  const auto number = [&] { return static_cast<std::int32_t>(unzigzag(getvarint(p))); };
  const auto get = [&](unsigned bit, std::int32_t& value) {
    if ((flags & bit) != 0) value = number();
  };
  if ((flags & codesbit) != 0) {
    position_.level = static_cast<Level>(number());
    position_.keyword = static_cast<Keyword>(number());
  }
  get(zonebit, position_.zone);
  get(regionbit, position_.region);
  get(hostbit, position_.host);
  get(hubbit, position_.hub);
  get(netbit, position_.net);
  position_.node = static_cast<std::int32_t>(position_.node + unzigzag(getvarint(p)));
  const std::uint64_t step = (flags & linebit) != 0 ? getvarint(p) : 1;
  line_ = static_cast<std::int64_t>(static_cast<std::uint64_t>(line_) + step);
  record.position = position_;
  record.line = line_;
  record.part = static_cast<std::uint32_t>(part_);
  if (withtext_) {
    const std::size_t size = *p++;
    record.textat = static_cast<std::uint32_t>(p - part.data());
    record.text = std::string_view(reinterpret_cast<const char*>(p), size);
    p += size;
  } else {
    record.textat = static_cast<std::uint32_t>(p - part.data());
    record.text = {};
  }
  at_ = static_cast<std::size_t>(p - part.data());
  return true;
}

std::string_view entryrecordtext(const RecordStore& records, std::uint32_t part, std::uint32_t textat) {
  const std::vector<unsigned char>& bytes = records.parts[part];
  return std::string_view(reinterpret_cast<const char*>(bytes.data() + textat), bytes[textat - 1]);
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
