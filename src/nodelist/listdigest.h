// The entry lines of a nodelist summed up while the list is read: how many
// there are and a checksum of their bytes as read, each line followed by a
// line end, so that two lists can be told apart without keeping either.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/checksum.h"

struct ListDigest {
  std::int64_t entries = 0;
  Checksum lines;
};

// line: an entry line without its line end, before the parser edits it.
void addentryline(ListDigest& digest, std::string_view line);
