#include "report/lastrun.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <span>

#include "common/checksum.h"
#include "nodelist/nodelistdate.h"
#include "platform/file.h"
#include "platform/fileinfo.h"
#include "platform/regularfile.h"

namespace {

constexpr std::string_view magic = "ZVLASTRN";
constexpr std::uint32_t version = 1;
constexpr std::size_t checksumsize = 8;
// Magic, version, list count and ID size: the least a file holds.
constexpr std::size_t leastsize = 8 + 4 + 4 + 4 + checksumsize;
constexpr std::size_t findinghead = std::size_t{8} * 4;  // seven numbers and the text size
constexpr std::size_t blocksize = std::size_t{1} << 16;

std::uint64_t getunsigned(const unsigned char* p, int bytes) {
  std::uint64_t value = 0;
  for (int i = bytes - 1; i >= 0; --i) value = (value << 8) | p[i];
  return value;
}

void putunsigned(std::string& out, std::uint64_t value, int bytes) {
  char raw[8];
  for (int i = 0; i < bytes; ++i) raw[i] = static_cast<char>((value >> (8 * i)) & 0xff);
  out.append(raw, static_cast<std::size_t>(bytes));
}

enum class Got { ok, short_, failed };

// Reads the bytes ahead of the checksum at the end of the file, a block at
// a time, and sums them; nothing is read beyond them.
class CheckedReader {
 public:
  CheckedReader(std::FILE* file, std::int64_t size) : file_(file), left_(size), unread_(size) {}

  Got read(void* data, std::size_t size) {
    if (static_cast<std::uint64_t>(left_) < size) return Got::short_;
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
    if (got == Got::ok) value = getunsigned(raw, bytes);
    return got;
  }
  // Appends size bytes to into, or reads past them when into is null;
  // straight from the block, a piece of at most blocksize at a time.
  Got text(std::string* into, std::size_t size) {
    while (size > 0) {
      std::size_t piece = std::min(size, blocksize);
      if (static_cast<std::uint64_t>(left_) < piece) return Got::short_;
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
      return std::ferror(file_) ? Got::failed : Got::short_;
    unread_ -= static_cast<std::int64_t>(block_.size());
    sum_.add(block_);
    return Got::ok;
  }

  std::FILE* file_;
  std::int64_t left_;    // not yet read by the caller
  std::int64_t unread_;  // not yet read from the file
  std::string block_;
  std::size_t at_ = 0;
  Checksum sum_;
};

std::int32_t signed32(std::uint64_t value) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(value)); }

std::int32_t daysof(const ListSummary& s) { return daycount(s.day, s.month, s.year); }

// Every field of the file but the findings; the first failure ends it.
Got readhead(CheckedReader& in, LastRun& stored, std::vector<std::int64_t>& textbytes) {
  std::string head(magic.size(), '\0');
  Got got = in.read(head.data(), head.size());
  if (got != Got::ok) return got;
  std::uint64_t fileversion = 0, count = 0, idsize = 0;
  if ((got = in.number(fileversion, 4)) != Got::ok || (got = in.number(count, 4)) != Got::ok ||
      (got = in.number(idsize, 4)) != Got::ok)
    return got;
  if (head != magic || fileversion != version || count > 2 || idsize > lastrunidmax) return Got::short_;
  if ((got = in.text(&stored.idtext, idsize)) != Got::ok) return got;
  for (std::uint64_t i = 0; i < count; ++i) {
    std::uint64_t v[8] = {};
    for (int k = 0; k < 8; ++k) {
      if ((got = in.number(v[k], k < 4 ? 4 : 8)) != Got::ok) return got;
    }
    StoredList list;
    list.summary = ListSummary{
        signed32(v[0]), signed32(v[1]), signed32(v[2]), signed32(v[3]), static_cast<std::int64_t>(v[4]), v[5]};
    list.findingcount = static_cast<std::int64_t>(v[6]);
    const auto texts = static_cast<std::int64_t>(v[7]);
    // Both are bounded by what the file has left, so neither allocates
    // more than its size.
    if (list.findingcount < 0 || list.findingcount > in.left() / static_cast<std::int64_t>(findinghead) || texts < 0 ||
        texts > in.left())
      return Got::short_;
    stored.lists.push_back(std::move(list));
    textbytes.push_back(texts);
  }
  if (stored.lists.size() == 2 && daysof(stored.lists[0].summary) >= daysof(stored.lists[1].summary))
    return Got::short_;
  return Got::ok;
}

Got readfindings(CheckedReader& in, StoredList& list, std::int64_t textbytes, bool keep) {
  if (keep) {
    list.findings.reserve(static_cast<std::size_t>(list.findingcount));
    list.texts.reserve(static_cast<std::size_t>(textbytes));
  }
  std::int64_t texts = 0;
  for (std::int64_t i = 0; i < list.findingcount; ++i) {
    std::uint64_t v[8] = {};
    if (in.left() >= static_cast<std::int64_t>(findinghead)) {
      // The eight numbers in one read where the file has them all.
      unsigned char raw[findinghead];
      const Got got = in.read(raw, findinghead);
      if (got != Got::ok) return got;
      for (std::size_t k = 0; k < 8; ++k) v[k] = getunsigned(raw + 4 * k, 4);
    } else {
      for (std::uint64_t& value : v) {
        const Got got = in.number(value, 4);
        if (got != Got::ok) return got;
      }
    }
    texts += static_cast<std::int64_t>(v[7]);
    if (texts > textbytes) return Got::short_;
    StoredFinding finding;
    EntryPosition& p = finding.position;
    p.keyword = static_cast<Keyword>(signed32(v[6]));
    p.zone = signed32(v[0]);
    p.region = signed32(v[1]);
    p.host = signed32(v[2]);
    p.hub = signed32(v[3]);
    p.net = signed32(v[4]);
    p.node = signed32(v[5]);
    finding.textat = list.texts.size();
    finding.textsize = static_cast<std::size_t>(v[7]);
    const Got got = in.text(keep ? &list.texts : nullptr, finding.textsize);
    if (got != Got::ok) return got;
    if (keep) list.findings.push_back(finding);
  }
  if (texts != textbytes) return Got::short_;
  list.loaded = keep;
  return Got::ok;
}

Got readbody(CheckedReader& in, const ListChoice& choose, LastRun& stored) {
  std::vector<std::int64_t> textbytes;
  Got got = readhead(in, stored, textbytes);
  if (got != Got::ok) return got;
  const std::optional<std::size_t> chosen = choose(stored);
  for (std::size_t i = 0; i < stored.lists.size(); ++i) {
    if ((got = readfindings(in, stored.lists[i], textbytes[i], chosen == i)) != Got::ok) return got;
  }
  return in.left() == 0 ? Got::ok : Got::short_;
}

// The file is built in blocks and summed on the way; the checksum follows
// the last block.
class CheckedWriter {
 public:
  CheckedWriter(std::FILE* file, const LastRunWriter& writer) : file_(file), writer_(writer) {}
  void put(std::string_view bytes) {
    block_ += bytes;
    if (block_.size() >= blocksize) flush();
  }
  void number(std::uint64_t value, int bytes) {
    putunsigned(block_, value, bytes);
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
  // The checksum after the last block; false when any write failed.
  bool finish() {
    flush();
    putunsigned(block_, sum_.sum(), static_cast<int>(checksumsize));
    ok_ = ok_ && writer_.write(file_, block_);
    return ok_;
  }

 private:
  void flush() {
    sum_.add(block_);
    ok_ = ok_ && writer_.write(file_, block_);
    block_.clear();
  }

  std::FILE* file_;
  const LastRunWriter& writer_;
  std::string block_;
  Checksum sum_;
  bool ok_ = true;
};

std::uint32_t storedsize(std::size_t size) {
  return static_cast<std::uint32_t>(std::min<std::size_t>(size, std::numeric_limits<std::uint32_t>::max()));
}

void putsummary(CheckedWriter& out, const ListSummary& s, std::size_t findings, std::uint64_t textbytes) {
  for (const std::int32_t v : {s.year, s.month, s.day, s.daynumber}) out.number(static_cast<std::uint32_t>(v), 4);
  out.number(static_cast<std::uint64_t>(s.entries), 8);
  out.number(s.checksum, 8);
  out.number(findings, 8);
  out.number(textbytes, 8);
}

void putfinding(CheckedWriter& out, const EntryPosition& p, std::string_view text) {
  const std::uint32_t size = storedsize(text.size());
  const std::uint32_t numbers[] = {static_cast<std::uint32_t>(p.zone),
                                   static_cast<std::uint32_t>(p.region),
                                   static_cast<std::uint32_t>(p.host),
                                   static_cast<std::uint32_t>(p.hub),
                                   static_cast<std::uint32_t>(p.net),
                                   static_cast<std::uint32_t>(p.node),
                                   static_cast<std::uint32_t>(codeof(p.keyword)),
                                   size};
  out.numbers(numbers);
  out.put(text.substr(0, size));
}

void writecontent(CheckedWriter& out, std::string_view idtext, const StoredList* kept, const ListSummary& current,
                  const std::vector<ReportItem>& findings) {
  out.put(magic);
  out.number(version, 4);
  out.number(kept != nullptr ? 2 : 1, 4);
  idtext = idtext.substr(0, lastrunidmax);
  out.number(idtext.size(), 4);
  out.put(idtext);
  std::uint64_t currenttexts = 0;
  for (const ReportItem& item : findings) currenttexts += storedsize(item.text.size());
  if (kept != nullptr) {
    std::uint64_t keptttexts = 0;
    for (const StoredFinding& f : kept->findings) keptttexts += storedsize(f.textsize);
    putsummary(out, kept->summary, kept->findings.size(), keptttexts);
  }
  putsummary(out, current, findings.size(), currenttexts);
  if (kept != nullptr) {
    for (const StoredFinding& f : kept->findings) putfinding(out, f.position, kept->textof(f));
  }
  for (const ReportItem& item : findings) putfinding(out, item.position, item.text);
}

}  // namespace

LastRunState readlastrun(const AtPath& path, const ListChoice& choose, LastRun& stored) {
  stored = LastRun{};
  if (!pathexists(path)) return LastRunState::missing;
  const File file = readregularfile(path);
  if (!file) return LastRunState::unreadable;
  // No regular file (a directory): nothing of its contents to judge, and
  // nothing to replace unread.
  const std::optional<std::int64_t> size = regularfilesize(file.get());
  if (!size) return LastRunState::unreadable;
  if (*size < static_cast<std::int64_t>(leastsize)) return LastRunState::damaged;
  CheckedReader in(file.get(), *size - static_cast<std::int64_t>(checksumsize));
  Got got = readbody(in, choose, stored);
  std::uint64_t sum = 0;
  if (got == Got::ok) {
    unsigned char raw[checksumsize];
    if (std::fread(raw, 1, sizeof raw, file.get()) != sizeof raw)
      got = std::ferror(file.get()) ? Got::failed : Got::short_;
    else
      sum = getunsigned(raw, static_cast<int>(checksumsize));
  }
  if (got == Got::ok && sum == in.sum()) return LastRunState::read;
  stored = LastRun{};
  return got == Got::failed ? LastRunState::unreadable : LastRunState::damaged;
}

AtPath newlastrunpath(const AtPath& path) { return withsuffix(path, ".new"); }

std::string newlastrunpath(const std::string& path) { return path + ".new"; }

bool writelastrun(const AtPath& path, std::string_view idtext, const StoredList* kept, const ListSummary& current,
                  const std::vector<ReportItem>& findings, const LastRunWriter& writer) {
  WrittenLastRun written = startlastrun(path, idtext, kept, current, findings, writer);
  return finishlastrun(written, writer);
}

WrittenLastRun startlastrun(const AtPath& path, std::string_view idtext, const StoredList* kept,
                            const ListSummary& current, const std::vector<ReportItem>& findings,
                            const LastRunWriter& writer) {
  WrittenLastRun written{path, newlastrunpath(path), createreplacement(newlastrunpath(path)), false};
  if (!written.file) return written;
  CheckedWriter out(written.file.get(), writer);
  writecontent(out, idtext, kept, current, findings);
  written.ok = out.finish();
  return written;
}

bool finishlastrun(WrittenLastRun& written, const LastRunWriter& writer) {
  if (!written.file) return false;
  bool ok = written.ok && writer.sync(written.file.get());
  const bool closed = std::fclose(written.file.release()) == 0;
  ok = ok && closed && writer.replace(written.newpath, written.path);
  if (!ok) removefile(written.newpath);
  return ok;
}
