/*
 * Copies the text out piece by piece; once given_ reaches its size, reads return 0.
 */
#include "platform/memorysource.h"

#include <algorithm>

std::ptrdiff_t MemorySource::read(char* data, std::size_t size) {
  const std::size_t count = std::min(size, text_->size() - given_);
  std::copy_n(text_->data() + given_, count, data);
  given_ += count;
  return static_cast<std::ptrdiff_t>(count);
}
