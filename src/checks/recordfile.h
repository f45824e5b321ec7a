// Fixed-size binary records of the temporary files and HoldDown.dat:
// signed 32-bit little-endian integers, EntryPosition first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "nodelist/entry.h"

constexpr std::size_t positionsize = 32;

void putint32(unsigned char* p, std::int32_t value);
std::int32_t getint32(const unsigned char* p);
void putposition(unsigned char* p, const EntryPosition& position);
EntryPosition getposition(const unsigned char* p);

// Appends one record; a failed write is fatal ("Could not write work file.").
void appendrecord(std::FILE* file, const std::string& path, const unsigned char* record, std::size_t size);
// Flushes, goes back to the start and reads count records of size bytes.
std::vector<unsigned char> readallrecords(std::FILE* file, const std::string& path, std::size_t count,
                                          std::size_t size);
