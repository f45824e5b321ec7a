#include "platform/textfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "platform/readahead.h"
#include "platform/regularfile.h"

namespace {
constexpr std::size_t buffersize = 1 << 16;
constexpr char ctrlz = 26;
}  // namespace

void TextReader::Free::operator()(char* p) const { std::free(p); }  // NOLINT(cppcoreguidelines-no-malloc)

TextReader::~TextReader() { close(); }

void TextReader::resize(std::size_t size) {
  // NOLINTNEXTLINE(cppcoreguidelines-no-malloc,cppcoreguidelines-owning-memory): realloc moves pages, never copies
  auto* grown = static_cast<char*>(std::realloc(buffer_.get(), size));
  if (grown == nullptr) throw std::bad_alloc();
  static_cast<void>(buffer_.release());
  buffer_.reset(grown);
  size_ = size;
}

TextReader::TextReader(TextReader&& other) noexcept { *this = std::move(other); }

TextReader& TextReader::operator=(TextReader&& other) noexcept {
  if (this != &other) {
    close();
    fd_ = std::exchange(other.fd_, -1);
    source_ = std::move(other.source_);
    buffer_ = std::move(other.buffer_);
    size_ = std::exchange(other.size_, 0);
    linemost_ = other.linemost_;
    toolong_ = other.toolong_;
    pos_ = other.pos_;
    end_ = other.end_;
    filepos_ = other.filepos_;
    eof_ = other.eof_;
    lastend_ = other.lastend_;
    lines_ = other.lines_;
    ctrlz_ = other.ctrlz_;
    afterctrlz_ = other.afterctrlz_;
    aftercounted_ = other.aftercounted_;
    lastbegin_ = other.lastbegin_;
    lastsize_ = other.lastsize_;
  }
  return *this;
}

bool TextReader::open(const std::string& path) {
  close();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd);
    // Set after close, which may change errno. Opening a directory for reading succeeds, so the
    // refusal has to come from here.
    errno = EISDIR;
    return false;
  }
  fd_ = fd;
  start();
  return true;
}

bool TextReader::openregular(const AtPath& file) {
  close();
  const int fd = openregularfile(file, O_RDONLY);
  if (fd < 0) return false;
  fd_ = fd;
  start();
  return true;
}

void TextReader::open(std::unique_ptr<ByteSource> source) {
  close();
  source_ = std::move(source);
  start();
}

void TextReader::start() {
  resize(buffersize);
  toolong_ = false;
  pos_ = end_ = 0;
  filepos_ = 0;
  eof_ = false;
  lastend_ = LineEnd::none;
  lines_ = 0;
  ctrlz_ = aftercounted_ = false;
  afterctrlz_ = 0;
  lastbegin_ = lastsize_ = 0;
}

void TextReader::readahead() {
  if (source_ != nullptr) source_ = std::make_unique<ReadAheadSource>(std::move(source_));
}

void TextReader::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  source_.reset();
}

bool TextReader::fill() {
  if (eof_ || !isopen()) return false;
  // What was read stays while there is room behind it, so that a file
  // that fits is read once however often it is read again from the start
  // (the configuration: two reads of it and a seek less); the room is made
  // when less than half is left.
  if (pos_ > 0 && size_ - end_ < size_ / 2) {
    std::memmove(buffer_.get(), buffer_.get() + pos_, end_ - pos_);
    end_ -= pos_;
    pos_ = 0;
    // Once a long line is done with, its room goes back.
    if (size_ > buffersize && end_ < buffersize / 2) resize(buffersize);
  }
  if (end_ == size_) resize(size_ * 2);
  std::ptrdiff_t n = 0;
  if (source_ != nullptr) {
    n = source_->read(buffer_.get() + end_, size_ - end_);
  } else {
    do {
      n = ::read(fd_, buffer_.get() + end_, size_ - end_);
    } while (n < 0 && errno == EINTR);
  }
  if (n <= 0) {
    eof_ = true;
    return false;
  }
  // A Ctrl-Z ends the text: nothing after it is ever read.
  const void* z = std::memchr(buffer_.get() + end_, ctrlz, static_cast<std::size_t>(n));
  filepos_ += n;
  if (z != nullptr) {
    const auto kept = static_cast<std::size_t>(static_cast<const char*>(z) - (buffer_.get() + end_));
    filepos_ -= static_cast<std::int64_t>(static_cast<std::size_t>(n) - kept);
    end_ += kept;
    eof_ = ctrlz_ = true;
    afterctrlz_ = static_cast<std::int64_t>(static_cast<std::size_t>(n) - kept - 1);
    aftercounted_ = false;
    return kept > 0;
  }
  end_ += static_cast<std::size_t>(n);
  return true;
}

bool TextReader::readline(std::string& line) {
  if (!nextline()) {
    line.clear();
    return false;
  }
  line.assign(buffer_.get() + lastbegin_, lastsize_);
  return true;
}

bool TextReader::readline(std::string_view& line) {
  const bool read = nextline();
  line = read ? lastline() : std::string_view();
  return read;
}

bool TextReader::nextline() {
  if (toolong_) return false;
  std::size_t scanned = pos_;
  for (;;) {
    const void* nl = std::memchr(buffer_.get() + scanned, '\n', end_ - scanned);
    if (nl != nullptr) {
      const auto at = static_cast<std::size_t>(static_cast<const char*>(nl) - buffer_.get());
      std::size_t stop = at;
      lastend_ = LineEnd::lf;
      if (stop > pos_ && buffer_.get()[stop - 1] == '\r') {
        --stop;
        lastend_ = LineEnd::crlf;
      }
      if (stop - pos_ > linemost_) {
        toolong_ = true;
        return false;
      }
      lastbegin_ = pos_;
      lastsize_ = stop - pos_;
      pos_ = at + 1;
      ++lines_;
      return true;
    }
    const std::size_t consumed = end_ - pos_;
    // Past the limit (and a CR that may end the line) no more is read.
    if (consumed > linemost_ && consumed - linemost_ > 1) {
      toolong_ = true;
      return false;
    }
    if (!fill()) {
      // A source that failed ends before the line it broke off.
      if (end_ == pos_ || !failure().empty()) return false;
      if (end_ - pos_ > linemost_) {
        toolong_ = true;
        return false;
      }
      lastbegin_ = pos_;
      lastsize_ = end_ - pos_;
      pos_ = end_;
      lastend_ = LineEnd::none;
      ++lines_;
      return true;
    }
    scanned = pos_ + consumed;
  }
}

std::size_t TextReader::readbytes(char* data, std::size_t size) {
  if (pos_ < end_) {
    const std::size_t n = std::min(size, end_ - pos_);
    std::memcpy(data, buffer_.get() + pos_, n);
    pos_ += n;
    return n;
  }
  if (eof_ || !isopen() || size == 0) return 0;
  std::ptrdiff_t n = 0;
  if (source_ != nullptr) {
    n = source_->read(data, size);
  } else {
    do {
      n = ::read(fd_, data, size);
    } while (n < 0 && errno == EINTR);
  }
  if (n <= 0) {
    eof_ = true;
    return 0;
  }
  // As fill() has it: nothing after a Ctrl-Z is text.
  const auto got = static_cast<std::size_t>(n);
  filepos_ += n;
  const void* z = std::memchr(data, ctrlz, got);
  if (z == nullptr) return got;
  const auto kept = static_cast<std::size_t>(static_cast<const char*>(z) - data);
  filepos_ -= static_cast<std::int64_t>(got - kept);
  eof_ = ctrlz_ = true;
  afterctrlz_ = static_cast<std::int64_t>(got - kept - 1);
  aftercounted_ = false;
  return kept;
}

std::string TextReader::readtoend() {
  // Failure words come from a source; for a descriptor nothing is read.
  if (source_ == nullptr) return {};
  countrest();
  return source_->failure();
}

// What follows the text in a pipe or a source, read to its end and counted
// when the text ended at a Ctrl-Z; the text's buffer stays as it is.
void TextReader::countrest() {
  // afterctrlz_ is a running sum that fill began, so the rest may be added once.
  if (aftercounted_) return;
  aftercounted_ = true;
  std::vector<char> rest(buffersize);
  for (;;) {
    std::ptrdiff_t n = 0;
    if (source_ != nullptr) {
      n = source_->read(rest.data(), rest.size());
    } else {
      n = ::read(fd_, rest.data(), rest.size());
      if (n < 0 && errno == EINTR) continue;
    }
    if (n <= 0) break;
    if (ctrlz_) afterctrlz_ += n;
  }
}

// Has no effect on a source, which cannot go back. linesbefore is the line count at offset, from
// which readline counts on.
void TextReader::seek(std::int64_t offset, std::int64_t linesbefore) {
  if (fd_ < 0) return;
  lines_ = linesbefore;
  // Going back within the buffer (after a read-ahead) needs no new read.
  const std::int64_t bufferstart = filepos_ - static_cast<std::int64_t>(end_);
  // With filepos_ and end_ both 65536 the buffer starts at offset 0, so offset 100 becomes pos_
  // 100. eof_ and ctrlz_ stay, as they describe the buffer's end, which has not moved.
  if (offset >= bufferstart && offset <= filepos_) {
    pos_ = static_cast<std::size_t>(offset - bufferstart);
    return;
  }
  ::lseek(fd_, offset, SEEK_SET);
  filepos_ = offset;
  pos_ = end_ = 0;
  // The old end and Ctrl-Z may lie elsewhere than the new position, so both have to be found
  // again.
  eof_ = ctrlz_ = aftercounted_ = false;
  afterctrlz_ = 0;
}

std::optional<std::int64_t> TextReader::knownsize() const {
  if (source_ != nullptr) return source_->size();
  struct stat st {};
  if (fd_ < 0 || ::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return static_cast<std::int64_t>(st.st_size);
}

std::int64_t TextReader::bytesafterctrlz() {
  if (!ctrlz_ || aftercounted_ || !isopen()) return ctrlz_ ? afterctrlz_ : 0;
  // A regular file tells its size, so nothing after the text is read;
  // filepos_ is the Ctrl-Z's offset while ctrlz_ holds.
  struct stat st {};
  if (source_ == nullptr && ::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode)) {
    aftercounted_ = true;
    // A file of 1000 bytes with its Ctrl-Z at offset 899 gives 1000 - 899 - 1 = 100; the 0 covers
    // a file that has shrunk since.
    afterctrlz_ = std::max<std::int64_t>(0, static_cast<std::int64_t>(st.st_size) - filepos_ - 1);
    return afterctrlz_;
  }
  countrest();
  return afterctrlz_;
}
