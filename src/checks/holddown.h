// Hold/down tracking: Hold and Down entries go to HoldDown.tmp during the
// loop; afterwards HoldDown.dat carries their weeks forward and entries
// over their limit are reported.
//
// HoldDown.dat: a 280-byte header (the nodelist's ID text, zero-filled to
// 257 bytes, 3 unused bytes, then year, month, day, day number and the
// record count as little-endian int32), then the 36-byte records: the
// EntryPosition and the weeks. A new history is written beside the old one
// and renamed over it, so the file is always the old or the new history.
#pragma once

#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>

#include "config/settings.h"
#include "nodelist/entry.h"
#include "run/programfiles.h"
#include "run/runstate.h"

constexpr std::size_t holddownheadersize = 280;
constexpr std::size_t holddownrecordsize = 36;

// The steps that put a new history in place; each is false when it fails.
// Tests replace one of them to stop the update midway.
bool writehistoryblock(std::FILE* file, const unsigned char* data, std::size_t size);
bool synchistory(std::FILE* file);  // flush and fsync
bool replacehistory(const std::string& from, const std::string& to);
struct HistoryWriter {
  std::function<bool(std::FILE*, const unsigned char*, std::size_t)> write = writehistoryblock;
  std::function<bool(std::FILE*)> sync = synchistory;
  std::function<bool(const std::string&, const std::string&)> replace = replacehistory;
};

// Where the new history is written before it replaces HoldDown.dat.
std::string newhistorypath(const ProgramFiles& files);

void recordholddown(const NodelistEntry& entry, RunState& state, ProgramFiles& files);
int updateholddown(const Settings& settings, RunState& state, ProgramFiles& files);
int updateholddown(const Settings& settings, RunState& state, ProgramFiles& files, const HistoryWriter& writer);
void recreateholddown(ProgramFiles& files, RunState& state);
void recreateholddown(ProgramFiles& files, RunState& state, const HistoryWriter& writer);
