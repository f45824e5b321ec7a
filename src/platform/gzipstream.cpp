#include "platform/gzipstream.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <limits>
#include <new>

#include "platform/libz.h"

namespace {
constexpr std::size_t inputsize = 1 << 16;
constexpr int gzipwindow = 15 + 16;  // the largest window, gzip's wrapper only

// zlib's functions; a stream exists only once it is loaded.
const LibZ& lz() {
  std::string why;
  return *libz(why);
}

}  // namespace

void GzipStream::End::operator()(z_stream_s* z) const {
  lz().inflateEnd(z);
  std::default_delete<z_stream>()(z);
}

GzipStream::GzipStream(int fd) : fd_(fd), input_(inputsize) {
  // Without zlib the stream fails at its first read.
  if (libz(failure_) == nullptr) return;
  auto z = std::make_unique<z_stream>();
  if (lz().inflateInit2_(z.get(), gzipwindow, ZLIB_VERSION, static_cast<int>(sizeof(z_stream))) != Z_OK)
    throw std::bad_alloc();
  z_.reset(z.release());
}

GzipStream::~GzipStream() = default;

std::ptrdiff_t GzipStream::fail(std::string why) {
  failure_ = std::move(why);
  return -1;
}

bool GzipStream::fillinput() {
  if (inputended_) return false;
  ssize_t n = 0;
  do {
    n = ::read(fd_, input_.data(), input_.size());
  } while (n < 0 && errno == EINTR);
  if (n <= 0) {
    inputended_ = true;
    if (n < 0) failure_ = std::strerror(errno);  // NOLINT(concurrency-mt-unsafe): one thread per stream
    return false;
  }
  z_->next_in = input_.data();
  z_->avail_in = static_cast<uInt>(n);
  return true;
}

std::ptrdiff_t GzipStream::read(char* data, std::size_t size) {
  if (!failure_.empty()) return -1;
  if (ended_ || size == 0) return 0;
  const std::size_t most = std::min<std::size_t>(size, std::numeric_limits<uInt>::max());
  z_->next_out = reinterpret_cast<Bytef*>(data);  // NOLINT(cppcoreguidelines-pro-type-reinterpret-cast): zlib's type
  z_->avail_out = static_cast<uInt>(most);
  while (z_->avail_out == most) {
    if (z_->avail_in == 0 && !fillinput()) {
      if (!failure_.empty()) return -1;
      // The end of the file: whole only right after a member's trailer.
      if (atmemberend_) {
        ended_ = true;
        return 0;
      }
      return fail("it is cut short");
    }
    if (atmemberend_) {
      // More bytes after a member: they must be the next member.
      if (lz().inflateReset(z_.get()) != Z_OK) return fail("it is damaged");
      atmemberend_ = false;
    }
    const int r = lz().inflate(z_.get(), Z_NO_FLUSH);
    if (r == Z_STREAM_END) {
      atmemberend_ = true;
      ++members_;
      continue;
    }
    if (r == Z_MEM_ERROR) throw std::bad_alloc();
    if (r == Z_DATA_ERROR || r == Z_NEED_DICT || r == Z_STREAM_ERROR) {
      const std::string said = z_->msg != nullptr ? z_->msg : "";
      if (said == "incorrect data check") return fail("the CRC-32 of a member does not match its data");
      if (said == "incorrect length check") return fail("the length of a member does not match its data");
      if (said == "incorrect header check")
        return fail(members_ > 0 ? "what follows a member is no gzip member" : "its format is not recognised");
      return fail(said.empty() ? "it is damaged" : said);
    }
    // Z_BUF_ERROR: no progress without more input, which the loop reads.
  }
  return static_cast<std::ptrdiff_t>(most - z_->avail_out);
}
