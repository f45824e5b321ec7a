// What one reading of Zorvane.cfg found, for the configuration check: each
// section with its line and item count, each rule read with its line, and
// every problem with its line. A normal run reads without such a record,
// and its reading is the same but for the notes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct ConfigProblem {
  std::int64_t line = 0;  // 1 is the first line of the file
  std::string text;
};

struct SectionSeen {
  std::string_view header;  // "[general]", as the reader looks for it
  std::int64_t line = 0;    // of the header; 0 when the section is not present
  int count = 0;            // keys, items, accepted lines or rules read
};

struct RuleSeen {
  std::int64_t line = 0;
  std::string text;  // as written
};

struct ConfigCheck {
  std::vector<SectionSeen> sections;  // every section the reader knows, in reading order
  std::vector<RuleSeen> rules;        // one per rule of Settings::rules, in order
  std::vector<ConfigProblem> problems;
};

// Each does nothing without a record (check is null).
void noteproblem(ConfigCheck* check, std::int64_t line, std::string text);
void notesection(ConfigCheck* check, std::string_view header, std::int64_t line, int count);
void noterule(ConfigCheck* check, std::int64_t line, std::string_view text);
// The problems by line, those of one line in the order they were noted.
void sortproblems(ConfigCheck& check);
