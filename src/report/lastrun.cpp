#include "report/lastrun.h"

#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <limits>
#include <new>
#include <numeric>
#include <span>
#include <utility>

#include "common/checksum.h"
#include "common/littleendian.h"
#include "common/xxh3.h"
#include "nodelist/nodelistdate.h"
#include "platform/atomicreplace.h"
#include "platform/file.h"
#include "platform/fileinfo.h"
#include "platform/regularfile.h"
#include "report/parallel.h"

namespace {

constexpr std::string_view magic = "ZVLASTRN";
constexpr std::uint32_t version = 2;
constexpr std::size_t checksumsize = 8;
// Magic, version, list count and ID size: the least a file holds.
constexpr std::size_t leastsize = 8 + 4 + 4 + 4 + checksumsize;
constexpr std::size_t blocksize = std::size_t{1} << 16;
// A history list's numbers before its nets, and one net.
constexpr std::size_t historyhead = std::size_t{4} * 4 + std::size_t{4} * 8 + 4;
constexpr std::size_t netsize = std::size_t{3} * 4;
constexpr std::size_t writebackbytes = std::size_t{4} << 20;

// The numbers of a finding ahead of its text, the text's size among them:
// the first-seen date came with version 2.
std::size_t findingnumbers(std::uint32_t fileversion) { return fileversion == 1 ? 8 : 9; }
std::size_t findinghead(std::uint32_t fileversion) { return 4 * findingnumbers(fileversion); }

// The file's checksum, by its version: FNV-1a in four lanes for version 1,
// XXH3-64 since.
class FileSum {
 public:
  explicit FileSum(std::uint32_t fileversion) : fnv_(fileversion == 1) {}
  void add(std::string_view bytes) {
    if (fnv_)
      fnvsum_.add(bytes);
    else
      xxhsum_.add(bytes);
  }
  std::uint64_t sum() const { return fnv_ ? fnvsum_.sum() : xxhsum_.sum(); }

 private:
  bool fnv_;
  Checksum fnvsum_;
  Xxh3Stream xxhsum_;
};

enum class Got { ok, cut, failed };

// Reads the bytes ahead of the checksum at the end of the file, a block at
// a time, and sums them; nothing is read beyond them.
class CheckedReader {
 public:
  CheckedReader(std::FILE* file, std::int64_t size, std::uint32_t fileversion)
      : file_(file), left_(size), unread_(size), sum_(fileversion) {}

  Got read(void* data, std::size_t size) {
    if (static_cast<std::uint64_t>(left_) < size) return Got::cut;
    auto* out = static_cast<char*>(data);
    while (size > 0) {
      if (at_ == block_.size()) {
        const Got got = fill();
        if (got != Got::ok) return got;
      }
      const std::size_t piece = std::min(size, block_.size() - at_);
      std::memcpy(out, block_.data() + at_, piece);
      at_ += piece;
      out += piece;
      size -= piece;
      left_ -= static_cast<std::int64_t>(piece);
    }
    return Got::ok;
  }
  // Little-endian numbers of 4 or 8 bytes.
  Got number(std::uint64_t& value, int bytes) {
    unsigned char raw[8];
    const Got got = read(raw, static_cast<std::size_t>(bytes));
    if (got == Got::ok) value = getlittleendian(raw, bytes);
    return got;
  }
  // Appends size bytes to into, or reads past them when into is null;
  // straight from the block, a piece of at most blocksize at a time.
  Got text(std::string* into, std::size_t size) {
    while (size > 0) {
      std::size_t piece = std::min(size, blocksize);
      if (static_cast<std::uint64_t>(left_) < piece) return Got::cut;
      size -= piece;
      left_ -= static_cast<std::int64_t>(piece);
      while (piece > 0) {
        if (at_ == block_.size()) {
          const Got got = fill();
          if (got != Got::ok) return got;
        }
        const std::size_t part = std::min(piece, block_.size() - at_);
        if (into != nullptr) into->append(block_, at_, part);
        at_ += part;
        piece -= part;
      }
    }
    return Got::ok;
  }
  std::int64_t left() const { return left_; }
  // Of every byte once all are read.
  std::uint64_t sum() const { return sum_.sum(); }

 private:
  Got fill() {
    block_.resize(static_cast<std::size_t>(std::min<std::int64_t>(static_cast<std::int64_t>(blocksize), unread_)));
    at_ = 0;
    if (std::fread(block_.data(), 1, block_.size(), file_) != block_.size())
      return std::ferror(file_) ? Got::failed : Got::cut;
    unread_ -= static_cast<std::int64_t>(block_.size());
    sum_.add(block_);
    return Got::ok;
  }

  std::FILE* file_;
  std::int64_t left_;    // not yet read by the caller
  std::int64_t unread_;  // not yet read from the file
  std::string block_;
  std::size_t at_ = 0;
  FileSum sum_;
};

// Undoes the cast to unsigned made when writing: -1 is stored as ffffffff and comes back as -1.
std::int32_t signed32(std::uint64_t value) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(value)); }

std::int32_t daysof(const ListSummary& s) { return daycount(s.day, s.month, s.year); }

bool samedate(const ListSummary& s, const ListHistory& h) {
  return s.year == h.year && s.month == h.month && s.day == h.day && s.daynumber == h.daynumber;
}
std::int32_t daysof(const ListHistory& h) { return daycount(h.day, h.month, h.year); }

// The history of a version 2 file; the first failure ends it.
Got readhistory(CheckedReader& in, LastRun& stored) {
  std::uint64_t count = 0;
  Got got = in.number(count, 4);
  if (got != Got::ok) return got;
  if (count > lasthistorymax) return Got::cut;
  for (std::uint64_t i = 0; i < count; ++i) {
    unsigned char raw[historyhead];
    if ((got = in.read(raw, historyhead)) != Got::ok) return got;
    ListHistory h;
    h.year = signed32(getlittleendian(raw, 4));
    h.month = signed32(getlittleendian(raw + 4, 4));
    h.day = signed32(getlittleendian(raw + 8, 4));
    h.daynumber = signed32(getlittleendian(raw + 12, 4));
    h.entries = static_cast<std::int64_t>(getlittleendian(raw + 16, 8));
    h.total = static_cast<std::int64_t>(getlittleendian(raw + 24, 8));
    h.added = static_cast<std::int64_t>(getlittleendian(raw + 32, 8));
    h.fixed = static_cast<std::int64_t>(getlittleendian(raw + 40, 8));
    const std::uint64_t nets = getlittleendian(raw + 48, 4);
    const bool compared = h.added >= 0 || h.fixed >= 0;
    if (h.entries < 0 || h.total < 0 || (compared && (h.added < 0 || h.added > h.total || h.fixed < 0)) ||
        (!compared && (h.added != -1 || h.fixed != -1)) || nets > static_cast<std::uint64_t>(in.left()) / netsize)
      return Got::cut;
    if (!stored.history.empty() && daysof(stored.history.back()) >= daysof(h)) return Got::cut;
    h.nets.reserve(static_cast<std::size_t>(nets));
    std::int64_t sum = 0;
    for (std::uint64_t k = 0; k < nets; ++k) {
      unsigned char net[netsize];
      if ((got = in.read(net, netsize)) != Got::ok) return got;
      const NetTotal n{signed32(getlittleendian(net, 4)), signed32(getlittleendian(net + 4, 4)),
                       signed32(getlittleendian(net + 8, 4))};
      sum += n.total;
      if (n.total <= 0 || sum > h.total) return Got::cut;
      if (!h.nets.empty() && std::pair(h.nets.back().zone, h.nets.back().net) >= std::pair(n.zone, n.net))
        return Got::cut;
      h.nets.push_back(n);
    }
    stored.history.push_back(std::move(h));
  }
  // Every stored list is one of the history's.
  for (const StoredList& list : stored.lists) {
    const auto same = [&](const ListHistory& h) {
      return samedate(list.summary, h) && h.entries == list.summary.entries && h.total == list.findingcount;
    };
    if (std::none_of(stored.history.begin(), stored.history.end(), same)) return Got::cut;
  }
  return Got::ok;
}

// Every field of the file but the findings; the first failure ends it.
Got readhead(CheckedReader& in, LastRun& stored, std::vector<std::int64_t>& textbytes) {
  std::string head(magic.size(), '\0');
  Got got = in.read(head.data(), head.size());
  if (got != Got::ok) return got;
  std::uint64_t fileversion = 0, count = 0, idsize = 0;
  if ((got = in.number(fileversion, 4)) != Got::ok || (got = in.number(count, 4)) != Got::ok ||
      (got = in.number(idsize, 4)) != Got::ok)
    return got;
  if (head != magic || (fileversion != 1 && fileversion != version) || count > 2 || idsize > lastrunidmax)
    return Got::cut;
  stored.version = static_cast<std::uint32_t>(fileversion);
  if ((got = in.text(&stored.idtext, idsize)) != Got::ok) return got;
  const auto headsize = static_cast<std::int64_t>(findinghead(stored.version));
  for (std::uint64_t i = 0; i < count; ++i) {
    std::uint64_t v[8] = {};
    for (int k = 0; k < 8; ++k) {
      if ((got = in.number(v[k], k < 4 ? 4 : 8)) != Got::ok) return got;
    }
    StoredList list;
    list.summary = ListSummary{
        signed32(v[0]), signed32(v[1]), signed32(v[2]), signed32(v[3]), static_cast<std::int64_t>(v[4]), v[5]};
    list.summary.hashed = stored.version != 1;
    list.findingcount = static_cast<std::int64_t>(v[6]);
    const auto texts = static_cast<std::int64_t>(v[7]);
    // Both are bounded by what the file has left, so neither allocates
    // more than its size.
    if (list.findingcount < 0 || list.findingcount > in.left() / headsize || texts < 0 || texts > in.left())
      return Got::cut;
    if (stored.version != 1 && list.summary.entries < 0) return Got::cut;
    stored.lists.push_back(std::move(list));
    textbytes.push_back(texts);
  }
  if (stored.lists.size() == 2 && daysof(stored.lists[0].summary) >= daysof(stored.lists[1].summary)) return Got::cut;
  return stored.version == 1 ? Got::ok : readhistory(in, stored);
}

// The findings of each net, counted as a version 1 file's are read.
class NetCounter {
 public:
  void add(std::int32_t zone, std::int32_t net) {
    if (!counts_.empty() && counts_.back().zone == zone && counts_.back().net == net)
      ++counts_.back().total;
    else
      counts_.push_back(NetTotal{zone, net, 1});
  }
  // The counts of other behind these.
  void add(NetCounter&& other) { counts_.insert(counts_.end(), other.counts_.begin(), other.counts_.end()); }
  std::vector<NetTotal> nets() && {
    std::sort(counts_.begin(), counts_.end(),
              [](const NetTotal& a, const NetTotal& b) { return std::pair(a.zone, a.net) < std::pair(b.zone, b.net); });
    std::vector<NetTotal> merged;
    for (const NetTotal& n : counts_) {
      if (!merged.empty() && merged.back().zone == n.zone && merged.back().net == n.net)
        merged.back().total += n.total;
      else
        merged.push_back(n);
    }
    return merged;
  }

 private:
  std::vector<NetTotal> counts_;
};

Got readfindings(CheckedReader& in, std::uint32_t fileversion, StoredList& list, std::int64_t textbytes, bool keep,
                 NetCounter* nets) {
  if (keep) {
    // Placed in 32 bits (StoredFinding): more is out of memory, as for a
    // run's own findings.
    if (textbytes > std::int64_t{std::numeric_limits<std::uint32_t>::max()}) throw std::bad_alloc();
    list.findings.reserve(static_cast<std::size_t>(list.findingcount));
    list.texts.reserve(static_cast<std::size_t>(textbytes));
  }
  const std::size_t numbers = findingnumbers(fileversion);
  const std::size_t headsize = findinghead(fileversion);
  // Of a version 1 file: first seen on its own list.
  const std::int32_t listdate = datenumber(list.summary);
  std::int64_t texts = 0;
  for (std::int64_t i = 0; i < list.findingcount; ++i) {
    std::uint64_t v[9] = {};
    if (in.left() >= static_cast<std::int64_t>(headsize)) {
      // The numbers in one read where the file has them all.
      unsigned char raw[9 * 4];
      const Got got = in.read(raw, headsize);
      if (got != Got::ok) return got;
      for (std::size_t k = 0; k < numbers; ++k) v[k] = getlittleendian(raw + 4 * k, 4);
    } else {
      for (std::size_t k = 0; k < numbers; ++k) {
        const Got got = in.number(v[k], 4);
        if (got != Got::ok) return got;
      }
    }
    const std::uint64_t textsize = v[numbers - 1];
    texts += static_cast<std::int64_t>(textsize);
    if (texts > textbytes) return Got::cut;
    StoredFinding finding;
    EntryPosition& p = finding.position;
    p.keyword = static_cast<Keyword>(signed32(v[6]));
    p.zone = signed32(v[0]);
    p.region = signed32(v[1]);
    p.host = signed32(v[2]);
    p.hub = signed32(v[3]);
    p.net = signed32(v[4]);
    p.node = signed32(v[5]);
    if (fileversion == 1) {
      finding.since = listdate;
    } else {
      finding.since = signed32(v[7]);
      if (finding.since < 0 || finding.since > 99999999) return Got::cut;
    }
    if (nets != nullptr && p.keyword != Keyword::none) nets->add(p.zone, p.net);
    finding.textat = static_cast<std::uint32_t>(list.texts.size());
    finding.textsize = static_cast<std::uint32_t>(textsize);
    const Got got = in.text(keep ? &list.texts : nullptr, finding.textsize);
    if (got != Got::ok) return got;
    if (keep) list.findings.push_back(finding);
  }
  if (texts != textbytes) return Got::cut;
  list.loaded = keep;
  return Got::ok;
}

Got readbody(CheckedReader& in, const ListChoice& choose, LastRun& stored) {
  std::vector<std::int64_t> textbytes;
  Got got = readhead(in, stored, textbytes);
  if (got != Got::ok) return got;
  const std::optional<std::size_t> chosen = choose(stored);
  for (std::size_t i = 0; i < stored.lists.size(); ++i) {
    StoredList& list = stored.lists[i];
    // A version 1 file's lists are its history, their nets counted here.
    NetCounter nets;
    const bool counted = stored.version == 1;
    got = readfindings(in, stored.version, list, textbytes[i], chosen == i, counted ? &nets : nullptr);
    if (got != Got::ok) return got;
    if (counted) {
      ListHistory h{list.summary.year,
                    list.summary.month,
                    list.summary.day,
                    list.summary.daynumber,
                    list.summary.entries,
                    list.findingcount,
                    -1,
                    -1,
                    std::move(nets).nets()};
      stored.history.push_back(std::move(h));
    }
  }
  return in.left() == 0 ? Got::ok : Got::cut;
}

// The file is built in blocks and summed on the way; the checksum follows
// the last block.
class CheckedWriter {
 public:
  CheckedWriter(std::FILE* file, const LastRunWriter& writer)
      : file_(file), descriptor_(descriptorof(file)), writer_(writer), sum_(version) {}
  void put(std::string_view bytes) {
    block_ += bytes;
    if (block_.size() >= blocksize) flush();
  }
  void number(std::uint64_t value, int bytes) {
    appendlittleendian(block_, value, bytes);
    if (block_.size() >= blocksize) flush();
  }
  // Numbers of 4 bytes, one after another: a finding's head in one go.
  void numbers(std::span<const std::uint32_t> values) {
    const std::size_t at = block_.size();
    block_.resize(at + 4 * values.size());
    char* p = block_.data() + at;
    for (const std::uint32_t value : values) {
      for (int i = 0; i < 4; ++i) *p++ = static_cast<char>((value >> (8 * i)) & 0xff);
    }
    if (block_.size() >= blocksize) flush();
  }
  // Bytes made elsewhere (putinpieces), a batch of pieces, summed and
  // written as they are, after the block; the disk's writing begun every
  // few MiB, so that the sync waits for less (at 1,000,000 entries the run's
  // end came about 20 ms sooner). The sum and the start of the disk's
  // writing of what was written before the batch go on another of the jobs'
  // threads beside the write: at 1,000,000 entries they took 8 ms of the
  // 35 ms that writing the findings took on one thread.
  void pieces(std::span<const std::string> batch) {
    flush();
    std::size_t size = 0;
    for (const std::string& bytes : batch) size += bytes.size();
    const bool start = ok_ && unstarted_ >= writebackbytes;
    bool written = ok_;
    besides(
        true,
        [&] {
          for (const std::string& bytes : batch) written = written && writer_.write(file_, bytes);
        },
        [&] {
          sumpassed();
          for (const std::string& bytes : batch) sum_.add(bytes);
          if (start) startwriteback(descriptor_);
        });
    written_ += size;
    ok_ = written;
    unstarted_ = start ? size : unstarted_ + size;
  }
  // size bytes already in the file after those put so far (written
  // ahead): passed over, and read back and summed in their place beside the
  // write of what follows (at 1,000,000 entries 33 MB, 4 ms on one thread).
  void passover(std::uint64_t size, int reader) {
    flush();
    reader_ = reader;
    unsummed_ = {written_, size};
    written_ += size;
    ok_ = ok_ && fseeko(file_, static_cast<off_t>(size), SEEK_CUR) == 0;
  }
  // The checksum after the last block; false when any write failed.
  bool finish() {
    sumpassed();
    flush();
    appendlittleendian(block_, sum_.sum(), static_cast<int>(checksumsize));
    ok_ = ok_ && writer_.write(file_, block_);
    return ok_ && passedok_;
  }

 private:
  void flush() {
    if (!block_.empty()) sumpassed();
    sum_.add(block_);
    ok_ = ok_ && writer_.write(file_, block_);
    written_ += block_.size();
    block_.clear();
  }
  // The bytes passed over, read back and summed.
  void sumpassed() {
    if (unsummed_.second == 0) return;
    std::string bytes(blocksize * 16, '\0');
    auto [at, left] = unsummed_;
    unsummed_ = {};
    while (left > 0) {
      const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(left, bytes.size()));
      const ssize_t got = ::pread(reader_, bytes.data(), want, static_cast<off_t>(at));
      if (got <= 0) {
        passedok_ = false;
        return;
      }
      sum_.add(std::string_view(bytes.data(), static_cast<std::size_t>(got)));
      at += static_cast<std::uint64_t>(got);
      left -= static_cast<std::uint64_t>(got);
    }
  }

  std::FILE* file_;
  int descriptor_;
  const LastRunWriter& writer_;
  std::string block_;
  FileSum sum_;
  bool ok_ = true;
  std::size_t unstarted_ = 0;                           // written since the disk's writing was last begun
  std::uint64_t written_ = 0;                           // bytes of the file before what block_ holds
  std::pair<std::uint64_t, std::uint64_t> unsummed_{};  // passed over, not yet summed: where, how many
  bool passedok_ = true;
  int reader_ = -1;  // reads them
};

// A size has 4 bytes in the file, so a longer text is cut to what they can tell. The totals in the
// summaries use the same limit, or the reader would find them wrong.
std::uint32_t storedsize(std::size_t size) {
  return static_cast<std::uint32_t>(std::min<std::size_t>(size, std::numeric_limits<std::uint32_t>::max()));
}

// The sizes are passed in because the summaries stand ahead of the findings they count.
void putsummary(CheckedWriter& out, const ListSummary& s, std::size_t findings, std::uint64_t textbytes) {
  for (const std::int32_t v : {s.year, s.month, s.day, s.daynumber}) out.number(static_cast<std::uint32_t>(v), 4);
  out.number(static_cast<std::uint64_t>(s.entries), 8);
  out.number(s.checksum, 8);
  out.number(findings, 8);
  out.number(textbytes, 8);
}

// A stored finding's numbers in the order of the file.
std::array<std::uint32_t, 9> storednumbers(const EntryPosition& p, std::int32_t since, std::uint32_t size) {
  return {static_cast<std::uint32_t>(p.zone),
          static_cast<std::uint32_t>(p.region),
          static_cast<std::uint32_t>(p.host),
          static_cast<std::uint32_t>(p.hub),
          static_cast<std::uint32_t>(p.net),
          static_cast<std::uint32_t>(p.node),
          static_cast<std::uint32_t>(codeof(p.keyword)),
          static_cast<std::uint32_t>(since),
          size};
}

void putfinding(CheckedWriter& out, const EntryPosition& p, std::int32_t since, std::string_view text) {
  const std::uint32_t size = storedsize(text.size());
  const std::array<std::uint32_t, 9> numbers = storednumbers(p, since, size);
  out.numbers(numbers);
  out.put(text.substr(0, size));
}

// A finding as putfinding puts it, appended to bytes.
void appendfinding(std::string& bytes, const EntryPosition& p, std::int32_t since, std::string_view text) {
  const std::uint32_t size = storedsize(text.size());
  const std::array<std::uint32_t, 9> numbers = storednumbers(p, since, size);
  const std::size_t at = bytes.size();
  bytes.resize(at + 4 * std::size(numbers));
  char* q = bytes.data() + at;
  for (const std::uint32_t value : numbers) {
    for (int i = 0; i < 4; ++i) *q++ = static_cast<char>((value >> (8 * i)) & 0xff);
  }
  bytes.append(text.substr(0, size));
}

// The findings of a list on the jobs' threads (makeinpieces): pieces of
// 4,096 findings, about 4 MB held at 1,000,000 entries.
constexpr std::size_t findingpiece = 4096;

// append(k, bytes) appends the k-th of count findings.
template <typename Append>
void putinpieces(CheckedWriter& out, std::size_t count, const Append& append) {
  makeinbatches(
      count, findingpiece,
      [&](std::size_t begin, std::size_t end, std::string& bytes) {
        for (std::size_t k = begin; k < end; ++k) append(k, bytes);
      },
      [&](std::span<const std::string> batch) { out.pieces(batch); });
}

void puthistory(CheckedWriter& out, const std::vector<ListHistory>& history) {
  const std::size_t from = history.size() > lasthistorymax ? history.size() - lasthistorymax : 0;
  out.number(history.size() - from, 4);
  for (std::size_t i = from; i < history.size(); ++i) {
    const ListHistory& h = history[i];
    for (const std::int32_t v : {h.year, h.month, h.day, h.daynumber}) out.number(static_cast<std::uint32_t>(v), 4);
    for (const std::int64_t v : {h.entries, h.total, h.added, h.fixed}) out.number(static_cast<std::uint64_t>(v), 8);
    out.number(h.nets.size(), 4);
    for (const NetTotal& n : h.nets) {
      const std::uint32_t numbers[] = {static_cast<std::uint32_t>(n.zone), static_cast<std::uint32_t>(n.net),
                                       static_cast<std::uint32_t>(n.total)};
      out.numbers(numbers);
    }
  }
}

// The sum of size(k) for the count findings, in pieces on the jobs'
// threads when threaded: at 1,000,000 entries the texts' sizes of both lists
// took 4 ms on one thread, reading 60 MB of findings.
template <typename Size>
std::uint64_t sumofsizes(bool threaded, std::size_t count, const Size& size) {
  constexpr std::size_t piece = std::size_t{1} << 14;
  std::vector<std::uint64_t> sums((count + piece - 1) / piece);
  forpieces(threaded, sums.size(), 1, [&](std::size_t begin, std::size_t end) {
    for (std::size_t p = begin; p < end; ++p) {
      std::uint64_t sum = 0;
      for (std::size_t k = p * piece; k < std::min(count, (p + 1) * piece); ++k) sum += size(k);
      sums[p] = sum;
    }
  });
  return std::accumulate(sums.begin(), sums.end(), std::uint64_t{0});
}

// The size of what writecontent puts before the first finding.
std::uint64_t headsize(std::string_view idtext, bool kept, const std::vector<ListHistory>& history) {
  std::uint64_t size = magic.size() + 4 + 4 + 4 + std::min(idtext.size(), lastrunidmax);
  size += (kept ? 2 : 1) * std::uint64_t{4 * 4 + 8 * 4};
  size += 4;
  const std::size_t from = history.size() > lasthistorymax ? history.size() - lasthistorymax : 0;
  for (std::size_t i = from; i < history.size(); ++i) size += 4 * 4 + 8 * 4 + 4 + 12 * history[i].nets.size();
  return size;
}

// bytes written at offset at of descriptor, whatever the system writes at a time.
bool writeat(int descriptor, std::string_view bytes, std::uint64_t at) {
  while (!bytes.empty()) {
    const ssize_t put = ::pwrite(descriptor, bytes.data(), bytes.size(), static_cast<off_t>(at));
    if (put <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(put));
    at += static_cast<std::uint64_t>(put);
  }
  return true;
}

void writecontent(CheckedWriter& out, std::string_view idtext, const StoredList* kept, const ListSummary& current,
                  FindingParts findings, const std::vector<ListHistory>& history, bool threaded,
                  const LastRunAhead* ahead) {
  out.put(magic);
  out.number(version, 4);
  out.number(kept != nullptr ? 2 : 1, 4);
  idtext = idtext.substr(0, lastrunidmax);
  out.number(idtext.size(), 4);
  out.put(idtext);
  const std::uint64_t currenttexts =
      sumofsizes(threaded, findings.size(), [&](std::size_t k) { return storedsize(findings[k].text.size()); });
  if (kept != nullptr) {
    const std::uint64_t keptttexts = sumofsizes(threaded, kept->findings.size(),
                                                [&](std::size_t k) { return storedsize(kept->findings[k].textsize); });
    putsummary(out, kept->summary, kept->findings.size(), keptttexts);
  }
  putsummary(out, current, findings.size(), currenttexts);
  puthistory(out, history);
  const std::int32_t today = datenumber(current);
  if (threaded) {
    if (ahead != nullptr) {
      out.passover(ahead->size, descriptorof(ahead->reader.get()));
    } else if (kept != nullptr) {
      putinpieces(out, kept->findings.size(), [&](std::size_t k, std::string& bytes) {
        const StoredFinding& f = kept->findings[k];
        appendfinding(bytes, f.position, f.since, kept->textof(f));
      });
    }
    putinpieces(out, findings.size(), [&](std::size_t k, std::string& bytes) {
      const ReportItem& item = findings[k];
      appendfinding(bytes, item.position, item.since != 0 ? item.since : today, item.text);
    });
    return;
  }
  if (kept != nullptr) {
    for (const StoredFinding& f : kept->findings) putfinding(out, f.position, f.since, kept->textof(f));
  }
  for (const std::span<const ReportItem> part : {findings.first, findings.second})
    for (const ReportItem& item : part) putfinding(out, item.position, item.since != 0 ? item.since : today, item.text);
}

// Copies the file at from to to through to + ".new", synced and renamed
// over it; true also when there is none.
bool keepbackup(const AtPath& from, const AtPath& to, const LastRunWriter& writer) {
  if (!pathexists(from)) return true;
  const File old = readregularfile(from);
  if (!old) return false;
  const AtPath newpath = newlastrunpath(to);
  File file = createreplacement(newpath);
  if (!file) return false;
  std::string block(blocksize, '\0');
  bool ok = true;
  while (ok) {
    const std::size_t got = std::fread(block.data(), 1, block.size(), old.get());
    if (got == 0) break;
    ok = writer.write(file.get(), std::string_view(block.data(), got));
  }
  ok = ok && !std::ferror(old.get()) && writer.sync(file.get());
  const bool closed = std::fclose(file.release()) == 0;
  ok = ok && closed && writer.replace(newpath, to);
  if (!ok) removefile(newpath);
  return ok;
}

}  // namespace

LastRunState readlastrun(const AtPath& path, const ListChoice& choose, LastRun& stored, bool givebackcache) {
  stored = LastRun{};
  if (!pathexists(path)) return LastRunState::missing;
  const File file = readregularfile(path);
  if (!file) return LastRunState::unreadable;
  // No regular file (a directory): nothing of its contents to judge, and
  // nothing to replace unread.
  const std::optional<std::int64_t> size = regularfilesize(file.get());
  if (!size) return LastRunState::unreadable;
  if (*size < static_cast<std::int64_t>(leastsize)) return LastRunState::damaged;
  // The version says how the file is summed.
  unsigned char start[12];
  if (std::fread(start, 1, sizeof start, file.get()) != sizeof start || std::fseek(file.get(), 0, SEEK_SET) != 0)
    return std::ferror(file.get()) ? LastRunState::unreadable : LastRunState::damaged;
  CheckedReader in(file.get(), *size - static_cast<std::int64_t>(checksumsize),
                   static_cast<std::uint32_t>(getlittleendian(start + 8, 4)));
  Got got = readbody(in, choose, stored);
  std::uint64_t sum = 0;
  if (got == Got::ok) {
    unsigned char raw[checksumsize];
    if (std::fread(raw, 1, sizeof raw, file.get()) != sizeof raw)
      got = std::ferror(file.get()) ? Got::failed : Got::cut;
    else
      sum = getlittleendian(raw, static_cast<int>(checksumsize));
  }
  if (got == Got::ok && sum == in.sum()) {
    // Read once, and replaced by the run's new file.
    if (givebackcache) dropcachedpages(file.get());
    return LastRunState::read;
  }
  stored = LastRun{};
  return got == Got::failed ? LastRunState::unreadable : LastRunState::damaged;
}

AtPath newlastrunpath(const AtPath& path) { return withsuffix(path, ".new"); }

std::string newlastrunpath(const std::string& path) { return path + ".new"; }

AtPath lastrunbackuppath(const AtPath& path) { return backupbeside(path); }

bool writelastrun(const AtPath& path, std::string_view idtext, const StoredList* kept, const ListSummary& current,
                  const std::vector<ReportItem>& findings, const std::vector<ListHistory>& history, bool backup,
                  const LastRunWriter& writer) {
  WrittenLastRun written = startlastrun(path, idtext, kept, current, {findings, {}}, history, backup, writer);
  return finishlastrun(written, writer);
}

WrittenLastRun startlastrun(const AtPath& path, std::string_view idtext, const StoredList* kept,
                            const ListSummary& current, FindingParts findings, const std::vector<ListHistory>& history,
                            bool backup, const LastRunWriter& writer, bool threaded, LastRunAhead* ahead) {
  // Written ahead: used when the header is the size foreseen, else the
  // file is written over from its start.
  const bool fromahead = ahead != nullptr && ahead->written.file;
  const bool useahead = fromahead && threaded && kept == ahead->kept && ahead->reader &&
                        headsize(idtext, kept != nullptr, history) == ahead->at;
  WrittenLastRun written;
  bool prior = true;  // what was done before is whole
  if (fromahead) {
    prior = ahead->written.ok && (useahead || ::ftruncate(descriptorof(ahead->written.file.get()), 0) == 0);
    written = std::move(ahead->written);
    ahead->written = WrittenLastRun{};
    written.backuppath = backup ? std::optional<AtPath>(lastrunbackuppath(path)) : std::nullopt;
  } else {
    written = WrittenLastRun{path, newlastrunpath(path), createreplacement(newlastrunpath(path)), false,
                             backup ? std::optional<AtPath>(lastrunbackuppath(path)) : std::nullopt};
  }
  if (!written.file) return written;
  CheckedWriter out(written.file.get(), writer);
  writecontent(out, idtext, kept, current, findings, history, threaded, useahead ? ahead : nullptr);
  written.ok = out.finish() && prior;
  return written;
}

LastRunAhead::~LastRunAhead() {
  if (written.file) {
    written.ok = false;
    droplastrun(written);
  }
}

LastRunAhead writestoredahead(const AtPath& path, std::string_view idtext, const StoredList& kept,
                              const std::vector<ListHistory>& history, bool backup, bool threaded) {
  LastRunAhead ahead;
  if (!threaded) return ahead;
  ahead.written = WrittenLastRun{path, newlastrunpath(path), createreplacement(newlastrunpath(path)), false,
                                 backup ? std::optional<AtPath>(lastrunbackuppath(path)) : std::nullopt};
  if (!ahead.written.file) return ahead;
  ahead.kept = &kept;
  ahead.at = headsize(idtext, true, history);
  // Made on the jobs' threads, two batches held at a time, and written
  // as they come.
  const int descriptor = descriptorof(ahead.written.file.get());
  std::uint64_t at = ahead.at;
  std::uint64_t started = at;  // the disk's writing begun every few MiB, as CheckedWriter does
  bool ok = true;
  makeinbatches(
      kept.findings.size(), findingpiece,
      [&](std::size_t begin, std::size_t end, std::string& bytes) {
        for (std::size_t k = begin; k < end; ++k) {
          const StoredFinding& f = kept.findings[k];
          appendfinding(bytes, f.position, f.since, kept.textof(f));
        }
      },
      [&](std::span<const std::string> batch) {
        for (const std::string& bytes : batch) {
          ok = ok && writeat(descriptor, bytes, at);
          at += bytes.size();
        }
        if (ok && at - started >= writebackbytes) {
          startwriteback(descriptor);
          started = at;
        }
      });
  ahead.size = at - ahead.at;
  ahead.reader = reopenwritten(ahead.written.newpath);
  ahead.written.ok = ok;
  return ahead;
}

bool finishlastrun(WrittenLastRun& written, const LastRunWriter& writer) {
  if (!synclastrun(written, writer) || !placelastrun(written, writer)) return false;
  syncdirectoryof(written.path);
  return true;
}

bool synclastrun(WrittenLastRun& written, const LastRunWriter& writer) {
  if (!written.file) return false;
  bool ok = written.ok && writer.sync(written.file.get());
  const bool closed = std::fclose(written.file.release()) == 0;
  ok = ok && closed;
  if (!ok) removefile(written.newpath);
  written.ok = ok;
  return ok;
}

bool placelastrun(WrittenLastRun& written, const LastRunWriter& writer) {
  if (!written.ok || written.file) return false;
  written.ok = false;
  // A damaged or foreign file is kept as the backup before it is replaced.
  if ((!written.backuppath || keepbackup(written.path, *written.backuppath, writer)) &&
      writer.rename(written.newpath, written.path))
    return true;
  removefile(written.newpath);
  return false;
}

void droplastrun(WrittenLastRun& written) {
  const bool pending = written.file || written.ok;
  if (written.file) std::fclose(written.file.release());
  if (pending) removefile(written.newpath);
  written.ok = false;
}

bool sameentries(const ListSummary& a, const ListSummary& b) {
  return a.entries == b.entries && (!a.hashed || !b.hashed || a.checksum == b.checksum);
}

std::int32_t datenumber(std::int32_t year, std::int32_t month, std::int32_t day) {
  return std::clamp(year, 0, 9999) * 10000 + std::clamp(month, 0, 99) * 100 + std::clamp(day, 0, 99);
}

std::string isodateof(std::int32_t datenumber) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", static_cast<int>(datenumber / 10000),
                static_cast<int>(datenumber / 100 % 100), static_cast<int>(datenumber % 100));
  return text;
}

ListHistory historyof(const ListSummary& summary, std::span<const ReportItem> findings, std::int64_t added,
                      std::int64_t fixed, bool threaded) {
  ListHistory h{summary.year,
                summary.month,
                summary.day,
                summary.daynumber,
                summary.entries,
                static_cast<std::int64_t>(findings.size()),
                added,
                fixed,
                {}};
  // Each piece's counts joined: the nets come out sorted and merged
  // whatever the pieces.
  constexpr std::size_t piece = std::size_t{1} << 14;
  std::vector<NetCounter> counted((findings.size() + piece - 1) / piece);
  forpieces(threaded, counted.size(), 1, [&](std::size_t begin, std::size_t end) {
    for (std::size_t p = begin; p < end; ++p) {
      for (const ReportItem& item : findings.subspan(p * piece, std::min(piece, findings.size() - p * piece))) {
        if (item.position.keyword != Keyword::none) counted[p].add(item.position.zone, item.position.net);
      }
    }
  });
  NetCounter nets;
  for (NetCounter& part : counted) nets.add(std::move(part));
  h.nets = std::move(nets).nets();
  return h;
}
