// Phone and sysop versus net: phones and sysop names go to Phone.tmp and
// Sysop.tmp during the loop, with the entry's position and line;
// afterwards texts used in another net or zone are reported, naming the
// other address.
#pragma once

#include "config/settings.h"
#include "nodelist/entry.h"
#include "output/findings.h"
#include "output/recordfile.h"

// A Phone.tmp or Sysop.tmp record: the text (64 characters and a zero) at
// 0, unused 65..67, the position at 68, the entry's nodelist line at 100.
constexpr std::size_t listingpositionat = 68;
constexpr std::size_t listinglineat = listingpositionat + positionsize;
constexpr std::size_t listingrecordsize = listinglineat + linesize;

void recordphone(const NodelistEntry& entry, const Settings& settings, RecordFile& phones);
void recordsysop(const NodelistEntry& entry, const Settings& settings, RecordFile& sysops);
void findsharedsysops(RecordFile& sysops, Findings& findings);
void findsharedphones(RecordFile& phones, Findings& findings);
