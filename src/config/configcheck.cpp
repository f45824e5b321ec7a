/*
 * Collects the notes of one configuration reading in the record its caller passes, or drops them
 * when the pointer is null, so a reader can call these functions without asking first; sorting
 * belongs after the last note.
 */
#include "config/configcheck.h"

#include <algorithm>
#include <utility>

void noteproblem(ConfigCheck* check, std::int64_t line, std::string text) {
  if (check != nullptr) check->problems.push_back(ConfigProblem{line, std::move(text)});
}

// The header is stored as a view, so its characters must outlive the record; noterule copies its
// text.
void notesection(ConfigCheck* check, std::string_view header, std::int64_t line, int count) {
  if (check != nullptr) check->sections.push_back(SectionSeen{header, line, count});
}

void noterule(ConfigCheck* check, std::int64_t line, std::string_view text) {
  if (check != nullptr) check->rules.push_back(RuleSeen{line, std::string(text)});
}

void sortproblems(ConfigCheck& check) {
  std::stable_sort(check.problems.begin(), check.problems.end(),
                   [](const ConfigProblem& a, const ConfigProblem& b) { return a.line < b.line; });
}
