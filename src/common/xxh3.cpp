/*
 * Hashes bytes with XXH3-64 in one call, piece by piece, or as a sequence of other hashes. A
 * stream keeps the library's state behind a pointer, so xxhash.h stays out of the header. A
 * sequence packs its hashes into a buffer and passes them to its own stream in batches; taking a
 * sum ends neither, and more may be added after it.
 */
#include "common/xxh3.h"

// xxHash compiled in from its header (libxxhash-dev) rather than linked:
// one shared library fewer to load at every start (with zlib's, about
// 0.3 ms of the bundled sample's run), and the hashes inlined.
#define XXH_INLINE_ALL
#include <xxhash.h>

#include <new>

struct Xxh3Stream::State {
  State() : state(XXH3_createState()) {
    if (state == nullptr) throw std::bad_alloc();
    XXH3_64bits_reset(state);
  }
  State(const State& other) : State() { XXH3_copyState(state, other.state); }
  State& operator=(const State&) = delete;
  ~State() { XXH3_freeState(state); }
  XXH3_state_t* state;
};

std::uint64_t xxh3(std::string_view bytes) { return XXH3_64bits(bytes.data(), bytes.size()); }

Xxh3Stream::Xxh3Stream() : state_(std::make_unique<State>()) {}
Xxh3Stream::Xxh3Stream(const Xxh3Stream& other) : state_(std::make_unique<State>(*other.state_)) {}
Xxh3Stream& Xxh3Stream::operator=(const Xxh3Stream& other) {
  if (this != &other) state_ = std::make_unique<State>(*other.state_);
  return *this;
}
// A stream moved from holds no state: assign to it before add, sum or a copy.
Xxh3Stream::Xxh3Stream(Xxh3Stream&&) noexcept = default;
Xxh3Stream& Xxh3Stream::operator=(Xxh3Stream&&) noexcept = default;
Xxh3Stream::~Xxh3Stream() = default;

void Xxh3Stream::add(std::string_view bytes) {
  if (!bytes.empty()) XXH3_64bits_update(state_->state, bytes.data(), bytes.size());
}

std::uint64_t Xxh3Stream::sum() const { return XXH3_64bits_digest(state_->state); }

void HashSequence::addhash(std::uint64_t hash) {
  // Room for eight more bytes is certain, since a full batch is flushed at once.
  unsigned char* out = pending_.data() + 8 * count_;
  for (int i = 0; i < 8; ++i) out[i] = static_cast<unsigned char>((hash >> (8 * i)) & 0xff);
  if (++count_ == batch) flush();
}

void HashSequence::flush() {
  stream_.add(std::string_view(reinterpret_cast<const char*>(pending_.data()), 8 * count_));
  count_ = 0;
}

std::uint64_t HashSequence::sum() const {
  // The pending hashes go into a copy, so a sum leaves the batching as it was.
  Xxh3Stream stream = stream_;
  stream.add(std::string_view(reinterpret_cast<const char*>(pending_.data()), 8 * count_));
  return stream.sum();
}
