// Phone and sysop versus net: phones and sysop names go to Phone.tmp and
// Sysop.tmp during the loop; afterwards texts used in another net or zone
// are reported, naming the other address.
#pragma once

#include "config/settings.h"
#include "nodelist/entry.h"
#include "output/findings.h"
#include "output/recordfile.h"

void recordphone(const NodelistEntry& entry, const Settings& settings, RecordFile& phones);
void recordsysop(const NodelistEntry& entry, const Settings& settings, RecordFile& sysops);
void findsharedsysops(RecordFile& sysops, Findings& findings);
void findsharedphones(RecordFile& phones, Findings& findings);
