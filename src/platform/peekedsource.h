// A byte source whose first bytes are read ahead to tell what it holds (a
// text, an archive, a program), then given again as if never read.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/filekind.h"
#include "platform/textfile.h"

class PeekedSource : public ByteSource {
 public:
  // Reads up to filekindheadsize bytes of inner at once.
  explicit PeekedSource(std::unique_ptr<ByteSource> inner);

  // The kind by the first bytes; text when the source failed at once.
  FileKind kind() const { return kind_; }

  std::ptrdiff_t read(char* data, std::size_t size) override;
  std::string failure() const override { return inner_->failure(); }
  std::optional<std::int64_t> size() const override { return inner_->size(); }

 private:
  std::unique_ptr<ByteSource> inner_;
  std::string head_;
  std::size_t given_ = 0;  // of head_
  FileKind kind_ = FileKind::text;
};
