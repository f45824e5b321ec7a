// CRC-16 of the nodelist (polynomial 0x1021, initial value 0, no
// reflection, no final XOR: the XMODEM form), computed piece by piece.
#pragma once

#include <cstdint>
#include <string_view>

// The CRC of what crc covered so far followed by bytes.
std::uint16_t crc16(std::uint16_t crc, std::string_view bytes);
// The CRC of two pieces one after the other, from the first's CRC, the
// second's (begun from 0) and the second's size: the CRC is linear, so the
// pieces may be summed apart, on any thread, and joined in order.
std::uint16_t crc16combine(std::uint16_t first, std::uint16_t second, std::int64_t secondsize);
