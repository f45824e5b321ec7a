/*
 * An empty path_, as keep leaves it, means there is nothing to remove.
 */
#include "platform/temporaryfile.h"

#include <cstdio>
#include <utility>

TemporaryFile::TemporaryFile(std::string path) : path_(std::move(path)) {}

TemporaryFile::~TemporaryFile() {
  if (!path_.empty()) std::remove(path_.c_str());
}
