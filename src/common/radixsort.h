// A stable sort of items by a key of unsigned 64-bit words (the first the
// most significant), least significant byte first (LSD radix): one pass
// counts every byte of every key, then each byte where the keys differ
// moves the items once, between them and a buffer of the same size. Bytes
// that every key has alike are passed over.
//
// Eight-bit digits: the 1,000,000 address keys (16 bytes) and the phone
// and sysop keys (24 bytes) of the benchmark sorted in about 40 ms of CPU
// against about 69 ms for std::sort (perf, --jobs 1); wider digits were not
// tried, and counting only the bytes that differ measured no faster.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

// Sorts items, stable, by the words wordof(item, 0) to wordof(item,
// words - 1), compared as unsigned numbers in that order: the order of
// std::stable_sort by them.
template <typename T, typename WordOf>
void radixsort(std::vector<T>& items, std::size_t words, const WordOf& wordof) {
  const std::size_t n = items.size();
  if (n < 2 || words == 0) return;
  using Counts = std::array<std::size_t, 256>;
  const std::size_t digits = words * 8;
  // Digit d: byte d % 8 (from the least significant) of word
  // words - 1 - d / 8.
  std::vector<Counts> counts(digits, Counts{});
  for (const T& item : items)
    for (std::size_t w = 0; w < words; ++w) {
      const std::uint64_t word = wordof(item, words - 1 - w);
      for (std::size_t b = 0; b < 8; ++b) ++counts[w * 8 + b][(word >> (8 * b)) & 0xFF];
    }
  std::vector<T> buffer;
  std::vector<T>* from = &items;
  std::vector<T>* to = &buffer;
  for (std::size_t d = 0; d < digits; ++d) {
    const std::size_t w = words - 1 - d / 8;
    const unsigned shift = static_cast<unsigned>(8 * (d % 8));
    Counts& count = counts[d];
    if (count[(wordof(items.front(), w) >> shift) & 0xFF] == n) continue;
    std::size_t at = 0;
    for (std::size_t& c : count) at += std::exchange(c, at);
    if (buffer.empty()) buffer.resize(n);
    for (const T& item : *from) (*to)[count[(wordof(item, w) >> shift) & 0xFF]++] = item;
    std::swap(from, to);
  }
  if (from != &items) items.swap(buffer);
}
