// A file written under a temporary name: removed when the guard goes,
// unless it was kept (renamed or linked into place). A failed or
// interrupted run so leaves no part of it behind.
#pragma once

#include <string>

#include "platform/directory.h"

class TemporaryFile {
 public:
  explicit TemporaryFile(AtPath path);
  ~TemporaryFile();
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  const AtPath& path() const { return path_; }
  void keep() { kept_ = true; }

 private:
  AtPath path_;
  bool kept_ = false;
};
