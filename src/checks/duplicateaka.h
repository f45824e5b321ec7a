// Duplicate AKA: every entry's address goes to Aka.tmp during the loop;
// afterwards addresses listed more than once are reported.
#pragma once

#include "config/settings.h"
#include "nodelist/entry.h"
#include "output/findings.h"
#include "output/recordfile.h"

void recordaka(const NodelistEntry& entry, const Settings& settings, RecordFile& akas);
void findduplicateakas(RecordFile& akas, Findings& findings);
