// FNV-1a, 64 bits: a checksum that is quick to take byte by byte, for the
// entry lines of a nodelist and for lasting files that must tell a damaged
// copy from a whole one. Not proof against deliberate change.
#pragma once

#include <cstdint>
#include <string_view>

// The checksum of no bytes; every checksum starts from it.
constexpr std::uint64_t fnvoffset = 0xcbf29ce484222325u;

// The checksum hash carried on over bytes.
std::uint64_t fnv1a64(std::uint64_t hash, std::string_view bytes);
