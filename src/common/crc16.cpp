#include "common/crc16.h"

#include <array>
#include <cstddef>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define ZORVANE_CRC16_FOLD 1
#endif

namespace {

using Table = std::array<std::array<std::uint16_t, 256>, 16>;

// table[k][x]: the CRC of the byte x followed by k zero bytes. Sixteen
// bytes are taken at a time, each looked up in the table of its distance
// from the end, so the steps do not wait on each other byte by byte.
constexpr Table maketable() {
  Table table{};
  for (unsigned x = 0; x < 256; ++x) {
    unsigned crc = x << 8;
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x8000) != 0 ? (crc << 1) ^ 0x1021 : crc << 1;
    table[0][x] = static_cast<std::uint16_t>(crc);
  }
  for (std::size_t k = 1; k < table.size(); ++k) {
    for (std::size_t x = 0; x < 256; ++x) {
      const unsigned previous = table[k - 1][x];
      table[k][x] = static_cast<std::uint16_t>((previous << 8) ^ table[0][previous >> 8]);
    }
  }
  return table;
}

constexpr Table table = maketable();

unsigned byteat(const char* p, std::size_t i) { return static_cast<unsigned char>(p[i]); }

}  // namespace

namespace {

std::uint16_t tablecrc16(std::uint16_t crc, std::string_view bytes) {
  unsigned c = crc;
  const char* p = bytes.data();
  std::size_t n = bytes.size();
  for (; n >= 16; p += 16, n -= 16) {
    // Only the first two bytes wait for the CRC so far; the rest is summed
    // beforehand.
    const unsigned rest =
        (table[13][byteat(p, 2)] ^ table[12][byteat(p, 3)] ^ table[11][byteat(p, 4)] ^ table[10][byteat(p, 5)] ^
         table[9][byteat(p, 6)] ^ table[8][byteat(p, 7)] ^ table[7][byteat(p, 8)]) ^
        (table[6][byteat(p, 9)] ^ table[5][byteat(p, 10)] ^ table[4][byteat(p, 11)] ^ table[3][byteat(p, 12)] ^
         table[2][byteat(p, 13)] ^ table[1][byteat(p, 14)] ^ table[0][byteat(p, 15)]);
    c = table[15][byteat(p, 0) ^ (c >> 8)] ^ table[14][byteat(p, 1) ^ (c & 0xff)] ^ rest;
  }
  // The rest in steps of eight, four, two and one: a line's tail (and
  // every line end) is short, and byte by byte it would be the longest wait.
  if (n >= 8) {
    const unsigned rest = table[5][byteat(p, 2)] ^ table[4][byteat(p, 3)] ^ table[3][byteat(p, 4)] ^
                          table[2][byteat(p, 5)] ^ table[1][byteat(p, 6)] ^ table[0][byteat(p, 7)];
    c = table[7][byteat(p, 0) ^ (c >> 8)] ^ table[6][byteat(p, 1) ^ (c & 0xff)] ^ rest;
    p += 8;
    n -= 8;
  }
  if (n >= 4) {
    c = table[3][byteat(p, 0) ^ (c >> 8)] ^ table[2][byteat(p, 1) ^ (c & 0xff)] ^ table[1][byteat(p, 2)] ^
        table[0][byteat(p, 3)];
    p += 4;
    n -= 4;
  }
  if (n >= 2) {
    c = table[1][byteat(p, 0) ^ (c >> 8)] ^ table[0][byteat(p, 1) ^ (c & 0xff)];
    p += 2;
    n -= 2;
  }
  if (n == 1) c = ((c << 8) & 0xffff) ^ table[0][byteat(p, 0) ^ (c >> 8)];
  return static_cast<std::uint16_t>(c);
}

#if defined(ZORVANE_CRC16_FOLD)

// x to the power of k modulo the polynomial.
constexpr std::uint64_t powermod(unsigned k) {
  unsigned r = 1;
  for (unsigned i = 0; i < k; ++i) r = (r & 0x8000) != 0 ? ((r << 1) ^ 0x1021) & 0xffff : (r << 1) & 0xffff;
  return r;
}

// With carry-less multiplication: sixteen bytes are a polynomial of 128
// bits (the first byte's top bit the highest), and the text so far is kept
// as one such, congruent to it modulo the polynomial: moved on by the next
// sixteen bytes, its upper half times x^192 and its lower half times x^128
// (each reduced to 16 bits) make at most 80 bits, to which the next block
// is added. The CRC so far goes into the top 16 bits of the first block;
// the CRC of what is kept at the end is its 16 bytes taken by the table,
// then the bytes after the last whole block. A line of 116 bytes costs
// about a third of the table's time.
__attribute__((target("ssse3"))) __m128i loadreversed(const char* at, __m128i reverse) {
  return _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)), reverse);
}

__attribute__((target("pclmul,ssse3"))) std::uint16_t foldcrc16(std::uint16_t crc, std::string_view bytes) {
  const __m128i reverse = _mm_set_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  const __m128i k = _mm_set_epi64x(static_cast<long long>(powermod(192)), static_cast<long long>(powermod(128)));
  const char* p = bytes.data();
  std::size_t n = bytes.size();
  const std::uint64_t crchigh = std::uint64_t{crc} << 48;
  __m128i kept = _mm_xor_si128(loadreversed(p, reverse), _mm_set_epi64x(static_cast<long long>(crchigh), 0));
  for (p += 16, n -= 16; n >= 16; p += 16, n -= 16) {
    kept = _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(kept, k, 0x11), _mm_clmulepi64_si128(kept, k, 0x00)),
                         loadreversed(p, reverse));
  }
  alignas(16) char folded[16];
  _mm_store_si128(reinterpret_cast<__m128i*>(folded), _mm_shuffle_epi8(kept, reverse));
  return tablecrc16(tablecrc16(0, std::string_view(folded, 16)), std::string_view(p, n));
}

bool canfold() {
  static const bool can = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("ssse3");
  return can;
}

#endif

}  // namespace

std::uint16_t crc16(std::uint16_t crc, std::string_view bytes) {
#if defined(ZORVANE_CRC16_FOLD)
  // Below two blocks the table is as quick.
  if (bytes.size() >= 32 && canfold()) return foldcrc16(crc, bytes);
#endif
  return tablecrc16(crc, bytes);
}

namespace {

// a times b modulo the polynomial, both read as polynomials over GF(2).
unsigned multiply(unsigned a, unsigned b) {
  unsigned product = 0;
  for (int bit = 15; bit >= 0; --bit) {
    product = (product & 0x8000) != 0 ? ((product << 1) ^ 0x1021) & 0xffff : (product << 1) & 0xffff;
    if (((b >> bit) & 1) != 0) product ^= a;
  }
  return product;
}

}  // namespace

std::uint16_t crc16combine(std::uint16_t first, std::uint16_t second, std::int64_t secondsize) {
  // The first's CRC moved on by the second's bytes: times x to the power of
  // eight times their count, modulo the polynomial (squared step by step).
  unsigned shift = 1;
  unsigned power = 0x100;  // x^8: one byte
  for (auto n = static_cast<std::uint64_t>(secondsize); n != 0; n >>= 1) {
    if ((n & 1) != 0) shift = multiply(shift, power);
    power = multiply(power, power);
  }
  return static_cast<std::uint16_t>(multiply(first, shift) ^ second);
}
