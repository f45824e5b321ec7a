// Field checks: the characters of the line, the entry number, empty fields,
// the shape of the phone number and the baud rate. Each writes at most one
// error record and returns the number written.
#pragma once

#include "config/settings.h"
#include "nodelist/entry.h"
#include "run/programfiles.h"

int checkascii(const NodelistEntry& entry, ProgramFiles& files);
int checknumberfield(const NodelistEntry& entry, const Settings& settings, ProgramFiles& files);
int checknodefieldempty(const NodelistEntry& entry, ProgramFiles& files);
int checklocationfieldempty(const NodelistEntry& entry, ProgramFiles& files);
int checksysopfieldempty(const NodelistEntry& entry, ProgramFiles& files);
int checkphonefieldempty(const NodelistEntry& entry, ProgramFiles& files);
int checkphonesubfields(const NodelistEntry& entry, const Settings& settings, ProgramFiles& files);
int checkphoneascii(const NodelistEntry& entry, const Settings& settings, ProgramFiles& files);
int checkbaudfieldempty(const NodelistEntry& entry, ProgramFiles& files);
int checkbaudrates(const NodelistEntry& entry, const Settings& settings, ProgramFiles& files);
