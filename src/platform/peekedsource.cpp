#include "platform/peekedsource.h"

#include <algorithm>
#include <cstring>
#include <utility>

PeekedSource::PeekedSource(std::unique_ptr<ByteSource> inner) : inner_(std::move(inner)) {
  head_.resize(filekindheadsize);
  std::size_t have = 0;
  // A pipe gives what has been written so far: read on until the head is
  // whole or the source ends.
  while (have < head_.size()) {
    const std::ptrdiff_t n = inner_->read(head_.data() + have, head_.size() - have);
    if (n <= 0) break;
    have += static_cast<std::size_t>(n);
  }
  head_.resize(have);
  kind_ = filekindof(head_);
}

std::ptrdiff_t PeekedSource::read(char* data, std::size_t size) {
  if (given_ < head_.size()) {
    const std::size_t n = std::min(size, head_.size() - given_);
    std::memcpy(data, head_.data() + given_, n);
    given_ += n;
    return static_cast<std::ptrdiff_t>(n);
  }
  return inner_->read(data, size);
}
