// Duplicate AKA: every entry's address and line are recorded during the
// loop; afterwards addresses listed more than once are reported, with the
// lines that repeat them.
#pragma once

#include "config/settings.h"
#include "nodelist/entry.h"
#include "output/findings.h"
#include "output/recordstore.h"

void recordaka(const NodelistEntry& entry, const Settings& settings, RecordStore& akas);
// The records are sorted on up to threads threads; the findings are the
// same whatever their number.
void findduplicateakas(RecordStore& akas, Findings& findings, std::size_t threads = 1);
