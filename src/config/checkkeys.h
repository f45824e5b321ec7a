// The keys of [checks]: one table that the reader switches by, the
// configuration check names keys by, and --list-checks shows, each key
// with what it does and the messages its findings carry (doc/report.md's
// table of check names is compared with it by a test).
#pragma once

#include <span>
#include <string_view>

#include "config/settings.h"

struct CheckKey {
  std::string_view key;
  bool Settings::*field;
  // A switch and nothing more; stripuserflags and checkredundanthub do
  // more and are read on their own.
  bool plain;
  std::string_view description;  // one line
  // The messages of its findings, as doc/report.md's table of check names
  // words them; empty for a key that only changes how the others read.
  std::string_view messages;
};

// Every [checks] key, in the reader's order.
std::span<const CheckKey> checkkeys();
// The [checks] key that switches field on; empty for a field of none.
std::string_view checkskey(bool Settings::*field);

// The fields checkredundanthub compares, as its value names them.
struct HubCompareField {
  std::string_view key;
  bool Settings::*field;
};
std::span<const HubCompareField> hubcomparefields();

// The check names of findings that no [checks] key names: the [general]
// key numberfields and the rules.
struct CheckName {
  std::string_view name;
  std::string_view messages;
};
std::span<const CheckName> othercheckname();
