// CRC-16 of the nodelist (polynomial 0x1021, initial value 0, no
// reflection, no final XOR: the XMODEM form), computed piece by piece.
#pragma once

#include <cstdint>
#include <string_view>

// The CRC of what crc covered so far followed by bytes.
std::uint16_t crc16(std::uint16_t crc, std::string_view bytes);
