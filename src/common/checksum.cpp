#include "common/checksum.h"

namespace {

constexpr std::uint64_t fnvprime = 0x100000001b3u;

}  // namespace

std::uint64_t fnv1a64(std::uint64_t hash, std::string_view bytes) {
  for (const char c : bytes) {
    hash ^= static_cast<unsigned char>(c);
    hash *= fnvprime;
  }
  return hash;
}
