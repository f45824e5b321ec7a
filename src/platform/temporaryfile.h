// A file written under a temporary name: removed when the guard goes,
// unless it was kept (renamed or linked into place). A failed or
// interrupted run so leaves no part of it behind.
#pragma once

#include <string>

class TemporaryFile {
 public:
  explicit TemporaryFile(std::string path);
  ~TemporaryFile();
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  const std::string& path() const { return path_; }
  void keep() { path_.clear(); }

 private:
  std::string path_;
};
