// A text held in memory given to a TextReader as its source: a list made
// in memory (a nodelist with its nodediff applied) is read through the same
// reader, so every check sees it as it would see the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/textfile.h"

class MemorySource : public ByteSource {
 public:
  explicit MemorySource(std::shared_ptr<const std::string> text) : text_(std::move(text)) {}

  std::ptrdiff_t read(char* data, std::size_t size) override;
  // Known, as a regular file's is.
  std::optional<std::int64_t> size() const override { return static_cast<std::int64_t>(text_->size()); }
  std::string failure() const override { return {}; }

 private:
  std::shared_ptr<const std::string> text_;
  std::size_t given_ = 0;
};
