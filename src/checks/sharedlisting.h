// Phone and sysop versus net: phones and sysop names are recorded during
// the loop, with the entry's position and line;
// afterwards texts used in another net or zone are reported, naming the
// other address.
#pragma once

#include <string_view>
#include <vector>

#include "config/settings.h"
#include "nodelist/entry.h"
#include "output/findings.h"
#include "output/recordstore.h"

// A recorded phone or sysop: the position, the entry's nodelist line, the
// text's size (at most 64) in one byte and the text.
struct Listing {
  std::string_view text;
  EntryPosition position;
  std::int64_t line = 0;
};
// The listings of the store, in the order recorded; the texts point into it.
std::vector<Listing> listingsof(const RecordStore& records);

void recordphone(const NodelistEntry& entry, const Settings& settings, RecordStore& phones);
void recordsysop(const NodelistEntry& entry, const Settings& settings, RecordStore& sysops);
// The records are sorted on up to threads threads; the findings are the
// same whatever their number.
void findsharedsysops(RecordStore& sysops, Findings& findings, std::size_t threads = 1);
void findsharedphones(RecordStore& phones, Findings& findings, std::size_t threads = 1);
