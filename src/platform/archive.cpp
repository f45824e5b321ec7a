#include "platform/archive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>
#include <string_view>
#include <utility>
#include <vector>

#include "common/text.h"
#include "platform/gzipstream.h"
#include "platform/libarchive.h"

namespace {

constexpr std::size_t blocksize = 1 << 16;
constexpr std::size_t shownnamemax = 100;
constexpr std::size_t shownnamesmax = 4;

// libarchive's functions; every entry point below has loaded it first.
const LibArchive& la() {
  std::string why;
  return *libarchive(why);
}

struct ArchiveFree {
  void operator()(archive* a) const { la().archive_read_free(a); }
};
using ArchiveHandle = std::unique_ptr<archive, ArchiveFree>;

// Owns one file descriptor; a negative one, from a failed open, may be held and is not closed. It
// can be neither copied nor moved, so that one object alone closes it, and ArchiveSource therefore
// takes it through a unique_ptr.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  Descriptor(Descriptor&&) = delete;
  Descriptor& operator=(Descriptor&&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// A text from an archive (a member's name, libarchive's words) on the
// console and in a sentence.
std::string showable(std::string_view text) { return showabletext(text, shownnamemax); }

std::string lastpart(std::string_view name) {
  // Both separators count, whatever the platform, because member names may come from another
  // system: "lists\NODELIST.352" gives "NODELIST.352".
  const std::size_t slash = name.find_last_of("/\\");
  return std::string(slash == std::string_view::npos ? name : name.substr(slash + 1));
}

char lowered(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool startswithword(const std::string& part, std::string_view prefix) {
  if (part.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (lowered(part[i]) != prefix[i]) return false;
  return true;
}

// An othernet's diff is NAME.Dnn, and a zipped one keeps that name inside.
bool hasdiffextension(const std::string& part) {
  const std::size_t dot = part.rfind('.');
  if (dot == std::string::npos || part.size() - dot != 4) return false;
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  return lowered(part[dot + 1]) == 'd' && digit(part[dot + 2]) && digit(part[dot + 3]);
}

bool iswantedname(std::string_view name, MemberChoice choice) {
  const std::string part = lastpart(name);
  if (choice == MemberChoice::nodelist) return startswithword(part, "nodelist.");
  return startswithword(part, "nodediff.") || hasdiffextension(part);
}

// The words of the sentences about what an archive holds.
struct MemberWords {
  std::string_view one;
  std::string_view several;
  std::string_view named;
};

MemberWords wordsof(MemberChoice choice) {
  if (choice == MemberChoice::nodelist) return {"nodelist", "nodelists", "nodelist.*"};
  return {"nodediff", "nodediffs", "nodediff.* or *.Dnn"};
}

// The name of the one member of a compressed plain file: the archive's
// name without the compression's suffix.
std::string rawmembername(const std::string& path) {
  std::string name = lastpart(path);
  for (const std::string_view suffix : {".gz", ".bz2", ".xz", ".z"}) {
    // A name that is nothing but the suffix stays whole, so the result is not empty for a file
    // called ".gz".
    if (name.size() <= suffix.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < suffix.size() && same; ++i) {
      char c = name[name.size() - suffix.size() + i];
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      same = c == suffix[i];
    }
    // At most one suffix is taken off: "nodelist.352.gz" gives "nodelist.352".
    if (same) {
      name.resize(name.size() - suffix.size());
      break;
    }
  }
  return name;
}

std::string isa(FileKind kind) { return "Is " + std::string(kindname(kind)); }

std::string cannotberead(FileKind kind, std::string_view why) {
  return isa(kind) + " that cannot be read: " + showable(why) + ".";
}

std::string errortext(archive* a) {
  const char* text = la().archive_error_string(a);
  return text != nullptr && *text != '\0' ? std::string(text) : std::string("it is cut short or damaged");
}

// A gzip file's inflated bytes as libarchive reads them: the trailers
// checked here, so that libarchive sees only what is inside.
struct GzipFeed {
  explicit GzipFeed(int fd) : stream(fd), buffer(blocksize) {}
  GzipStream stream;
  std::vector<char> buffer;
};

la_ssize_t readgzip(archive* a, void* client, const void** buffer) {
  auto* feed = static_cast<GzipFeed*>(client);
  const std::ptrdiff_t n = feed->stream.read(feed->buffer.data(), feed->buffer.size());
  if (n < 0) {
    la().archive_set_error(a, EIO, "%s", feed->stream.failure().c_str());
    return ARCHIVE_FATAL;
  }
  *buffer = feed->buffer.data();
  return n;
}

// An archive open for reading; the feed, if any, outlives the handle.
struct OpenArchive {
  std::unique_ptr<GzipFeed> feed;
  ArchiveHandle a;
};

// Whether a compression was undone (a compressed plain file may be taken
// as raw bytes, never a text).
bool decompressed(const OpenArchive& opened) {
  return opened.feed != nullptr || la().archive_filter_code(opened.a.get(), 0) != ARCHIVE_FILTER_NONE;
}

// Opens fd (at its start) as an archive of the formats read here; no handle
// with error set when libarchive does not take it. Only the compression
// that kind shows is undone, once: a compressed stream inside it is the
// member itself, which is no text, so that a gzip of a gzip never inflates
// beyond its first layer.
OpenArchive openarchive(int fd, FileKind kind, std::string& error) {
  OpenArchive opened;
  ArchiveHandle a(la().archive_read_new());
  if (a == nullptr) throw std::bad_alloc();
  if (kind == FileKind::bzip2) la().archive_read_support_filter_bzip2(a.get());
  if (kind == FileKind::xz) la().archive_read_support_filter_xz(a.get());
  la().archive_read_support_format_zip(a.get());
  la().archive_read_support_format_7zip(a.get());
  la().archive_read_support_format_rar(a.get());
  la().archive_read_support_format_rar5(a.get());
  la().archive_read_support_format_lha(a.get());
  la().archive_read_support_format_cab(a.get());
  la().archive_read_support_format_tar(a.get());
  // A compressed plain file; taken only under a compression (below).
  la().archive_read_support_format_raw(a.get());
  int r = ARCHIVE_OK;
  if (kind == FileKind::gzip) {
    opened.feed = std::make_unique<GzipFeed>(fd);
    r = la().archive_read_open(a.get(), opened.feed.get(), nullptr, readgzip, nullptr);
  } else {
    r = la().archive_read_open_fd(a.get(), fd, blocksize);
  }
  if (r != ARCHIVE_OK) {
    error = errortext(a.get());
    return opened;
  }
  opened.a = std::move(a);
  return opened;
}

// Reads what is left of a gzip file after the member's end (the rest of
// a tar), so that every trailer is checked; empty, or why it failed.
std::string readgziprest(GzipFeed& feed) {
  std::vector<char> rest(blocksize);
  while (feed.stream.read(rest.data(), rest.size()) > 0) {
  }
  return feed.stream.failure();
}

// A file opened for reading, never a directory.
int openforreading(const std::string& path, std::string& error) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = std::strerror(errno);  // NOLINT(concurrency-mt-unsafe): one thread
    return -1;
  }
  struct stat st {};
  // A directory can be opened for reading too, so the kind of file is checked afterwards, on the
  // descriptor itself: what is checked is then what is read.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    error = "not a regular file";
    return -1;
  }
  return fd;
}

// The next entry: true at one, false at the end or a failure (error set).
bool nextentry(const OpenArchive& opened, archive_entry*& entry, std::string& error) {
  archive* a = opened.a.get();
  const int r = la().archive_read_next_header(a, &entry);
  // A warning (a name in another character set) still gives the entry.
  if (r == ARCHIVE_OK || r == ARCHIVE_WARN) {
    // Raw bytes that no compression covers are no archive at all.
    if (la().archive_format(a) == ARCHIVE_FORMAT_RAW && !decompressed(opened)) {
      error = "its format is not recognised";
      return false;
    }
    return true;
  }
  if (r != ARCHIVE_EOF) error = errortext(a);
  return false;
}

bool ismember(archive_entry* entry) {
  return la().archive_entry_filetype(entry) == AE_IFREG && la().archive_entry_hardlink(entry) == nullptr;
}

std::string membername(archive* a, archive_entry* entry, const std::string& path) {
  if (la().archive_format(a) == ARCHIVE_FORMAT_RAW) return rawmembername(path);
  const char* name = la().archive_entry_pathname(entry);
  return name != nullptr ? std::string(name) : std::string();
}

class ArchiveSource : public ByteSource {
 public:
  ArchiveSource(std::unique_ptr<Descriptor> fd, OpenArchive opened, FileKind kind, std::optional<std::int64_t> size)
      : fd_(std::move(fd)), opened_(std::move(opened)), kind_(kind), size_(size) {}

  std::ptrdiff_t read(char* data, std::size_t size) override {
    if (!failure_.empty()) return -1;
    if (ended_) return 0;
    const la_ssize_t n = la().archive_read_data(opened_.a.get(), data, size);
    // A warning here is a damage found at the member's end (a bad CRC).
    if (n < 0) {
      failure_ = cannotberead(kind_, errortext(opened_.a.get()));
      return -1;
    }
    if (n == 0) {
      ended_ = true;
      // A tar ends before its gzip does: the trailers follow.
      if (opened_.feed != nullptr) {
        const std::string damage = readgziprest(*opened_.feed);
        if (!damage.empty()) {
          failure_ = cannotberead(kind_, damage);
          return -1;
        }
      }
    }
    return static_cast<std::ptrdiff_t>(n);
  }
  std::string failure() const override { return failure_; }
  std::optional<std::int64_t> size() const override { return size_; }

 private:
  std::unique_ptr<Descriptor> fd_;  // declared first: closed after the archive is freed
  OpenArchive opened_;
  FileKind kind_;
  std::optional<std::int64_t> size_;  // as the archive records it, if it does
  std::string failure_;
  bool ended_ = false;
};

// The same compression twice (a bzip2 of a bzip2), which libarchive undoes
// layer by layer: refused like any member that is no text.
bool isnested(const OpenArchive& opened) { return la().archive_filter_count(opened.a.get()) > 2; }

}  // namespace

bool isreadablearchive(FileKind kind) {
  // Without a default case, a compiler that checks switches can point out a new FileKind missing
  // here.
  switch (kind) {
    case FileKind::zip:
    case FileKind::gzip:
    case FileKind::bzip2:
    case FileKind::xz:
    case FileKind::sevenzip:
    case FileKind::rar:
    case FileKind::lha:
    case FileKind::cab:
    case FileKind::tar: return true;
    case FileKind::text:
    case FileKind::arj:
    case FileKind::arc:
    case FileKind::executable: return false;
  }
  return false;
}

ArchiveMember findnodelistmember(const std::string& path, FileKind kind, MemberChoice choice) {
  const MemberWords words = wordsof(choice);
  ArchiveMember chosen;
  std::string error;
  if (libarchive(error) == nullptr) {
    chosen.problem = cannotberead(kind, error);
    return chosen;
  }
  const Descriptor fd(openforreading(path, error));
  if (fd.get() < 0) {
    chosen.problem = cannotberead(kind, error);
    return chosen;
  }
  const OpenArchive opened = openarchive(fd.get(), kind, error);
  if (opened.a == nullptr) {
    chosen.problem = cannotberead(kind, error);
    return chosen;
  }
  struct Found {
    std::string name;
    std::int64_t index;
    bool encrypted;
  };
  // Only as many kept as a choice or its refusal names.
  std::vector<Found> named;
  std::size_t namedcount = 0;
  std::vector<Found> others;
  archive_entry* entry = nullptr;
  bool nested = false;
  for (std::int64_t index = 0; nextentry(opened, entry, error); ++index) {
    if (!ismember(entry)) continue;
    nested = nested || isnested(opened);
    Found found{membername(opened.a.get(), entry, path), index, la().archive_entry_is_encrypted(entry) != 0};
    if (iswantedname(found.name, choice)) {
      if (++namedcount <= shownnamesmax) named.push_back(std::move(found));
    } else if (others.size() < 2) {
      others.push_back(std::move(found));
    }
  }
  if (!error.empty()) {
    chosen.problem = cannotberead(kind, error);
    return chosen;
  }
  if (namedcount > 1) {
    std::string names;
    for (std::size_t i = 0; i < named.size(); ++i) names += (i == 0 ? "" : ", ") + showable(named[i].name);
    if (namedcount > named.size()) names += " and " + std::to_string(namedcount - named.size()) + " more";
    chosen.problem = isa(kind) + " that holds several " + std::string(words.several) + ": " + names + ".";
    return chosen;
  }
  const std::vector<Found>& from = named.empty() ? others : named;
  if (from.empty()) {
    chosen.problem = isa(kind) + " that holds no file.";
    return chosen;
  }
  if (from.size() > 1) {
    chosen.problem = isa(kind) + " without a " + std::string(words.one) + ": no file in it is named " +
                     std::string(words.named) + ".";
    return chosen;
  }
  const Found& member = from.front();
  if (nested) {
    chosen.problem = isa(kind) + " whose " + std::string(words.one) + " " + showable(member.name) + " is " +
                     std::string(kindname(kind)) + ", not a nodelist text.";
    return chosen;
  }
  if (member.encrypted) {
    chosen.problem = isa(kind) + " whose " + std::string(words.one) + " " + showable(member.name) + " is encrypted.";
    return chosen;
  }
  chosen.name = member.name;
  chosen.index = member.index;
  return chosen;
}

std::unique_ptr<ByteSource> openarchivemember(const std::string& path, FileKind kind, const ArchiveMember& member,
                                              std::string& problem) {
  std::string error;
  if (libarchive(error) == nullptr) {
    problem = cannotberead(kind, error);
    return nullptr;
  }
  auto fd = std::make_unique<Descriptor>(openforreading(path, error));
  OpenArchive opened;
  if (fd->get() >= 0) opened = openarchive(fd->get(), kind, error);
  if (opened.a == nullptr) {
    problem = cannotberead(kind, error);
    return nullptr;
  }
  archive_entry* entry = nullptr;
  for (std::int64_t index = 0; nextentry(opened, entry, error); ++index) {
    if (index != member.index) continue;
    const std::optional<std::int64_t> size = la().archive_entry_size_is_set(entry) != 0
                                                 ? std::optional<std::int64_t>(la().archive_entry_size(entry))
                                                 : std::nullopt;
    return std::make_unique<ArchiveSource>(std::move(fd), std::move(opened), kind, size);
  }
  problem = cannotberead(kind, error.empty() ? "its nodelist " + member.name + " is gone" : error);
  return nullptr;
}
