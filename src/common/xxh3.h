// XXH3-64 of xxHash: of one text, of a stream of bytes given in pieces, and
// of a sequence of such hashes, for lasting files that must tell a damaged
// copy from a whole one and for the entry lines of a nodelist. Not proof
// against deliberate change.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

std::uint64_t xxh3(std::string_view bytes);

// The XXH3-64 of every byte added, however the bytes are cut into pieces.
class Xxh3Stream {
 public:
  Xxh3Stream();
  Xxh3Stream(const Xxh3Stream& other);
  Xxh3Stream& operator=(const Xxh3Stream& other);
  Xxh3Stream(Xxh3Stream&&) noexcept;
  Xxh3Stream& operator=(Xxh3Stream&&) noexcept;
  ~Xxh3Stream();
  void add(std::string_view bytes);
  std::uint64_t sum() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// The XXH3-64 of the hashes added, each as eight little-endian bytes, in
// the order added: a text's hashes may be taken apart (on any thread) and
// joined here in order. Collected a few at a time, so that adding one
// costs little.
class HashSequence {
 public:
  void addhash(std::uint64_t hash);
  // The hash of text added.
  void add(std::string_view text) { addhash(xxh3(text)); }
  std::uint64_t sum() const;

 private:
  static constexpr std::size_t batch = 64;
  void flush();
  Xxh3Stream stream_;
  std::array<unsigned char, batch * 8> pending_{};
  std::size_t count_ = 0;  // hashes pending
};
