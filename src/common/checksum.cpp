#include "common/checksum.h"

namespace {

constexpr std::uint64_t fnvprime = 0x100000001b3u;

std::uint64_t step(std::uint64_t hash, unsigned char byte) { return (hash ^ byte) * fnvprime; }

}  // namespace

std::uint64_t fnv1a64(std::uint64_t hash, std::string_view bytes) {
  for (const char c : bytes) hash = step(hash, static_cast<unsigned char>(c));
  return hash;
}

void Checksum::add(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  std::size_t n = bytes.size();
  // The lanes stay in registers, the next byte's first: no byte waits on a
  // lane stored and loaded again, however short the piece.
  std::uint64_t a = next_[0], b = next_[1], c = next_[2], d = next_[3];
  for (; n >= 8; p += 8, n -= 8) {
    a = step(a, p[0]);
    b = step(b, p[1]);
    c = step(c, p[2]);
    d = step(d, p[3]);
    a = step(a, p[4]);
    b = step(b, p[5]);
    c = step(c, p[6]);
    d = step(d, p[7]);
  }
  if (n >= 4) {
    a = step(a, p[0]);
    b = step(b, p[1]);
    c = step(c, p[2]);
    d = step(d, p[3]);
    p += 4;
    n -= 4;
  }
  // The lanes turn by the bytes left over, so that the next one comes first.
  switch (n) {
    case 3: next_ = {d, step(a, p[0]), step(b, p[1]), step(c, p[2])}; break;
    case 2: next_ = {c, d, step(a, p[0]), step(b, p[1])}; break;
    case 1: next_ = {b, c, d, step(a, p[0])}; break;
    default: next_ = {a, b, c, d}; break;
  }
  length_ += bytes.size();
}

std::uint64_t Checksum::sum() const {
  std::uint64_t hash = fnvoffset;
  // Lane i is the one of bytes i, i + 4, ...; it comes first after length_ - i bytes.
  const std::size_t turn = static_cast<std::size_t>(length_ % 4);
  for (std::size_t lane = 0; lane <= 4; ++lane) {
    const std::uint64_t value = lane < 4 ? next_[(lane + 4 - turn) % 4] : length_;
    for (int i = 0; i < 8; ++i) hash = step(hash, static_cast<unsigned char>(value >> (8 * i)));
  }
  return hash;
}
