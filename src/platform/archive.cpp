#include "platform/archive.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>
#include <string_view>
#include <utility>
#include <vector>

namespace {

constexpr std::size_t blocksize = 1 << 16;
constexpr std::size_t shownnamemax = 100;
constexpr std::size_t shownnamesmax = 4;

struct ArchiveFree {
  void operator()(archive* a) const { archive_read_free(a); }
};
using ArchiveHandle = std::unique_ptr<archive, ArchiveFree>;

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
// console and in a sentence: control characters as "?", cut when long.
std::string showable(std::string_view text) {
  std::string shown(text.substr(0, shownnamemax));
  for (char& c : shown)
    if (static_cast<unsigned char>(c) < 32 || c == 127) c = '?';
  return text.size() > shownnamemax ? shown + "..." : shown;
}

std::string lastpart(std::string_view name) {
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
    if (name.size() <= suffix.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < suffix.size() && same; ++i) {
      char c = name[name.size() - suffix.size() + i];
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      same = c == suffix[i];
    }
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
  const char* text = archive_error_string(a);
  return text != nullptr && *text != '\0' ? std::string(text) : std::string("it is cut short or damaged");
}

// Opens fd (at its start) as an archive of the formats read here; empty
// with error set when libarchive does not take it.
ArchiveHandle openarchive(int fd, std::string& error) {
  ArchiveHandle a(archive_read_new());
  if (a == nullptr) throw std::bad_alloc();
  archive_read_support_filter_gzip(a.get());
  archive_read_support_filter_bzip2(a.get());
  archive_read_support_filter_xz(a.get());
  archive_read_support_format_zip(a.get());
  archive_read_support_format_7zip(a.get());
  archive_read_support_format_rar(a.get());
  archive_read_support_format_rar5(a.get());
  archive_read_support_format_lha(a.get());
  archive_read_support_format_cab(a.get());
  archive_read_support_format_tar(a.get());
  // A compressed plain file; taken only under a compression (below).
  archive_read_support_format_raw(a.get());
  if (archive_read_open_fd(a.get(), fd, blocksize) != ARCHIVE_OK) {
    error = errortext(a.get());
    return nullptr;
  }
  return a;
}

// A file opened for reading, never a directory.
int openforreading(const std::string& path, std::string& error) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = std::strerror(errno);  // NOLINT(concurrency-mt-unsafe): one thread
    return -1;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    error = "not a regular file";
    return -1;
  }
  return fd;
}

// The next entry: true at one, false at the end or a failure (error set).
bool nextentry(archive* a, archive_entry*& entry, std::string& error) {
  const int r = archive_read_next_header(a, &entry);
  // A warning (a name in another character set) still gives the entry.
  if (r == ARCHIVE_OK || r == ARCHIVE_WARN) {
    // Raw bytes that no compression covers are no archive at all.
    if (archive_format(a) == ARCHIVE_FORMAT_RAW && archive_filter_code(a, 0) == ARCHIVE_FILTER_NONE) {
      error = "its format is not recognised";
      return false;
    }
    return true;
  }
  if (r != ARCHIVE_EOF) error = errortext(a);
  return false;
}

bool ismember(archive_entry* entry) {
  return archive_entry_filetype(entry) == AE_IFREG && archive_entry_hardlink(entry) == nullptr;
}

std::string membername(archive* a, archive_entry* entry, const std::string& path) {
  if (archive_format(a) == ARCHIVE_FORMAT_RAW) return rawmembername(path);
  const char* name = archive_entry_pathname(entry);
  return name != nullptr ? std::string(name) : std::string();
}

class ArchiveSource : public ByteSource {
 public:
  ArchiveSource(std::unique_ptr<Descriptor> fd, ArchiveHandle a, FileKind kind, std::optional<std::int64_t> size)
      : fd_(std::move(fd)), archive_(std::move(a)), kind_(kind), size_(size) {}

  std::ptrdiff_t read(char* data, std::size_t size) override {
    if (!failure_.empty()) return -1;
    const la_ssize_t n = archive_read_data(archive_.get(), data, size);
    // A warning here is a damage found at the member's end (a bad CRC).
    if (n < 0) {
      failure_ = cannotberead(kind_, errortext(archive_.get()));
      return -1;
    }
    return static_cast<std::ptrdiff_t>(n);
  }
  std::string failure() const override { return failure_; }
  std::optional<std::int64_t> size() const override { return size_; }

 private:
  std::unique_ptr<Descriptor> fd_;  // declared first: closed after the archive is freed
  ArchiveHandle archive_;
  FileKind kind_;
  std::optional<std::int64_t> size_;  // as the archive records it, if it does
  std::string failure_;
};

}  // namespace

bool isreadablearchive(FileKind kind) {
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
  const Descriptor fd(openforreading(path, error));
  if (fd.get() < 0) {
    chosen.problem = cannotberead(kind, error);
    return chosen;
  }
  const ArchiveHandle a = openarchive(fd.get(), error);
  if (a == nullptr) {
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
  for (std::int64_t index = 0; nextentry(a.get(), entry, error); ++index) {
    if (!ismember(entry)) continue;
    Found found{membername(a.get(), entry, path), index, archive_entry_is_encrypted(entry) != 0};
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
  auto fd = std::make_unique<Descriptor>(openforreading(path, error));
  ArchiveHandle a;
  if (fd->get() >= 0) a = openarchive(fd->get(), error);
  if (a == nullptr) {
    problem = cannotberead(kind, error);
    return nullptr;
  }
  archive_entry* entry = nullptr;
  for (std::int64_t index = 0; nextentry(a.get(), entry, error); ++index) {
    if (index != member.index) continue;
    const std::optional<std::int64_t> size =
        archive_entry_size_is_set(entry) != 0 ? std::optional<std::int64_t>(archive_entry_size(entry)) : std::nullopt;
    return std::make_unique<ArchiveSource>(std::move(fd), std::move(a), kind, size);
  }
  problem = cannotberead(kind, error.empty() ? "its nodelist " + member.name + " is gone" : error);
  return nullptr;
}
