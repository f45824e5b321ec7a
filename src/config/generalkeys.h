// The keys of [general]: one table, in the reader's order, of each key and
// the kind of value it takes, which the reader applies by and the
// configuration check judges and names keys by.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "config/settings.h"

enum class GeneralKind {
  number,    // a 32-bit integer into number
  onswitch,  // no value; puts onswitch on
  range,     // zone[:region[:host[:hub]]], the report's range
  path,      // a file name, its case kept
};

struct GeneralKey {
  std::string_view key;
  GeneralKind kind;
  std::int32_t Settings::*number = nullptr;  // for number
  bool Settings::*onswitch = nullptr;        // for onswitch
  std::string Settings::*path = nullptr;     // for path
};

// Every [general] key, in the reader's order.
std::span<const GeneralKey> generalkeys();
// The entry of key, or null for a key of none.
const GeneralKey* findgeneralkey(std::string_view key);
