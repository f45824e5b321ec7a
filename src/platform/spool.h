// What a stream gave, kept aside as it is read, so that a source that
// cannot be read twice (standard input) can be read again from its start:
// in an unlinked temporary file, and only once asked. Until the keeping is
// decided, the bytes read are held in memory (the first bytes peeked at).
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "platform/textfile.h"

class Spool {
 public:
  // Keeps what has passed and everything after it.
  void keep();
  // Keeps nothing, now or later.
  void drop();
  // A source of what was kept, from its first byte; nothing when nothing
  // was kept or the temporary file failed.
  std::unique_ptr<ByteSource> replay();
  // What the source passes on.
  void add(const char* data, std::size_t size);

 private:
  enum class State { undecided, keeping, dropped };
  void write(const char* data, std::size_t size);
  State state_ = State::undecided;
  std::string pending_;
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file_{nullptr, &std::fclose};
  bool failed_ = false;
};

// inner's bytes, each also given to spool, which must outlive the source.
std::unique_ptr<ByteSource> spoolingsource(std::unique_ptr<ByteSource> inner, Spool& spool);
