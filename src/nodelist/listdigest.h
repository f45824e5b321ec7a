// The entry lines of a nodelist summed up while the list is read: how many
// there are and a digest of their bytes as read (the XXH3-64 over each
// line's XXH3-64, in list order), so that two lists can be told apart
// without keeping either.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/xxh3.h"

struct ListDigest {
  std::int64_t entries = 0;
  HashSequence lines;
};

// line: an entry line without its line end, before the parser edits it.
void addentryline(ListDigest& digest, std::string_view line);
// The same with the line's hash, xxh3(line), taken on any thread.
void addentryhash(ListDigest& digest, std::uint64_t hash);
