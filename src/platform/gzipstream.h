// A gzip file inflated with zlib, member after member, each member's
// trailer (CRC-32 and length) checked: libarchive reads the trailer of a
// gzip member without checking it. What follows the last member must be
// another member; anything else is damage.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

struct z_stream_s;  // zlib's, seen only by the unit

class GzipStream {
 public:
  // fd: the gzip file at its start, read but not owned.
  explicit GzipStream(int fd);
  ~GzipStream();
  GzipStream(const GzipStream&) = delete;
  GzipStream& operator=(const GzipStream&) = delete;
  GzipStream(GzipStream&&) = delete;
  GzipStream& operator=(GzipStream&&) = delete;

  // Up to size inflated bytes into data: how many, 0 after the last
  // member's trailer, negative on damage.
  std::ptrdiff_t read(char* data, std::size_t size);
  // Why the stream failed, as a clause ("the CRC-32 of a member does not
  // match its data"); empty while it has not.
  const std::string& failure() const { return failure_; }

 private:
  bool fillinput();
  std::ptrdiff_t fail(std::string why);

  struct End {
    void operator()(z_stream_s* z) const;
  };

  int fd_;
  std::unique_ptr<z_stream_s, End> z_;
  bool ended_ = false;
  bool atmemberend_ = false;  // a member's trailer checked, the next not begun
  bool inputended_ = false;
  int members_ = 0;  // whose trailers were checked
  std::vector<unsigned char> input_;
  std::string failure_;
};
