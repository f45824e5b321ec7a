/*
 * Hashes bytes by XOR and multiply, either as one plain chain or spread over four lanes. The add
 * method carries lanes and length from call to call, and the length modulo 4 names the lane of the
 * next byte. The sum method changes nothing, so adding may go on after it.
 */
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
  const unsigned char* const end = p + bytes.size();
  // Byte by byte up to lane 0, then four at a time, then the rest.
  std::size_t lane = length_ % 4;
  for (; p != end && lane != 0; ++p, lane = (lane + 1) % 4) lanes_[lane] = step(lanes_[lane], *p);
  std::uint64_t a = lanes_[0], b = lanes_[1], c = lanes_[2], d = lanes_[3];
  for (; end - p >= 4; p += 4) {
    a = step(a, p[0]);
    b = step(b, p[1]);
    c = step(c, p[2]);
    d = step(d, p[3]);
  }
  lanes_ = {a, b, c, d};
  // At most three bytes are left here and lane is back at 0, because the first loop leaves lane
  // nonzero only when the input has run out.
  for (; p != end; ++p, ++lane) lanes_[lane] = step(lanes_[lane], *p);
  length_ += bytes.size();
}

std::uint64_t Checksum::sum() const {
  std::uint64_t hash = fnvoffset;
  for (const std::uint64_t value : {lanes_[0], lanes_[1], lanes_[2], lanes_[3], length_}) {
    for (int i = 0; i < 8; ++i) hash = step(hash, static_cast<unsigned char>(value >> (8 * i)));
  }
  return hash;
}
