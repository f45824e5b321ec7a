/*
 * Unless kept, the destructor unlinks path_.name relative to path_.dir, ignoring any failure.
 */
#include "platform/temporaryfile.h"

#include <unistd.h>

#include <utility>

TemporaryFile::TemporaryFile(AtPath path) : path_(std::move(path)) {}

TemporaryFile::~TemporaryFile() {
  if (!kept_) ::unlinkat(path_.dir, path_.name.c_str(), 0);
}
