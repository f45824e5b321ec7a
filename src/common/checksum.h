// FNV-1a, 64 bits: a checksum that is quick to take, for the entry lines of
// a nodelist and for lasting files that must tell a damaged copy from a
// whole one. Not proof against deliberate change.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

// The checksum of no bytes; every checksum starts from it.
constexpr std::uint64_t fnvoffset = 0xcbf29ce484222325u;

// The FNV-1a 64 of bytes, carried on from hash.
std::uint64_t fnv1a64(std::uint64_t hash, std::string_view bytes);

// FNV-1a 64 in four lanes, for long texts: byte i of the input goes into
// lane i mod 4, each lane the FNV-1a 64 of its bytes; the sum is the
// FNV-1a 64 of the four lanes and the length, each as eight little-endian
// bytes. The lanes' multiplications do not wait for each other, which
// makes it about four times as fast as one lane. However the input is cut
// into pieces, the sum is the same.
class Checksum {
 public:
  void add(std::string_view bytes);
  std::uint64_t sum() const;

 private:
  // The lanes turned so that the one of the next byte comes first.
  std::array<std::uint64_t, 4> next_ = {fnvoffset, fnvoffset, fnvoffset, fnvoffset};
  std::uint64_t length_ = 0;
};
