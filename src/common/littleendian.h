// Little-endian integers in bytes: every file and record format of the
// program stores its numbers so, whatever the machine.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>

// The first bytes (at most 8) of p as an unsigned number, least significant
// first.
inline std::uint64_t getlittleendian(const unsigned char* p, int bytes) {
  std::uint64_t value = 0;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&value, p, static_cast<std::size_t>(bytes));
  } else {
    for (int i = bytes - 1; i >= 0; --i) value = (value << 8) | p[i];
  }
  return value;
}

// The low bytes (at most 8) of value into p, least significant first.
inline void putlittleendian(unsigned char* p, std::uint64_t value, int bytes) {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(p, &value, static_cast<std::size_t>(bytes));
  } else {
    for (int i = 0; i < bytes; ++i) p[i] = static_cast<unsigned char>(value >> (8 * i));
  }
}

// The same appended to out.
inline void appendlittleendian(std::string& out, std::uint64_t value, int bytes) {
  unsigned char raw[8];
  putlittleendian(raw, value, bytes);
  out.append(reinterpret_cast<const char*>(raw), static_cast<std::size_t>(bytes));
}

inline void putint32(unsigned char* p, std::int32_t value) { putlittleendian(p, static_cast<std::uint32_t>(value), 4); }
inline std::int32_t getint32(const unsigned char* p) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(getlittleendian(p, 4)));
}
inline void putint64(unsigned char* p, std::int64_t value) { putlittleendian(p, static_cast<std::uint64_t>(value), 8); }
inline std::int64_t getint64(const unsigned char* p) { return static_cast<std::int64_t>(getlittleendian(p, 8)); }
