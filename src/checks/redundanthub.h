// Redundant hub: a Hub entry must be repeated by an entry of its own hub.
// Reads ahead in the nodelist; the caller restores the position afterwards.
#pragma once

#include "config/settings.h"
#include "nodelist/entry.h"
#include "run/programfiles.h"

int checkredundanthub(const Settings& settings, const NodelistEntry& hub, ProgramFiles& files);
