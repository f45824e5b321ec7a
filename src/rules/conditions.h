// Rule conditions: whether an entry has the property a rule names, for one
// value (conditions) or a list of values (consequences). 1 holds, 0 does
// not, -1 an incorrect value was met and logged.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "nodelist/entry.h"
#include "output/log.h"
#include "rules/rulestate.h"

int matchtext(std::string_view text, std::string_view pattern);
// Empty when value is a word of its kind ("position", "keyword",
// "connect"; any case) or the kind takes no words; otherwise what is wrong
// with it, naming the words: the configuration check names now what the
// engine logs when it meets the value.
std::string wordproblem(RuleKind kind, std::string_view value);
// Takes value.text apart for its kind, once, when the rule is started: the
// word it names, its pattern, its area.
void preparevalue(RuleKind kind, RuleValue& value);
// Both set met when they meet (and log) a word value that names no word;
// the rule does not change.
int testcondition(const EngineRule& rule, const NodelistEntry& entry, Log& log, bool& met);
int testconsequence(const EngineRule& rule, const NodelistEntry& entry, Log& log, bool& met);

// What most conditions ask of an entry, as bits: the numbers of the flags
// (those of the rules' flag table, when it numbered the entry's), then its
// level, keyword and the connect words that hold (RuleValue::factbit).
using EntryFacts = std::array<std::uint64_t, NodelistEntry::numberedflags / 64 + 1>;
constexpr std::uint32_t factlevel = NodelistEntry::numberedflags;  // + the level's code
constexpr std::uint32_t factkeyword = factlevel + 8;               // + the keyword's code
constexpr std::uint32_t factconnect = factlevel + 32;              // + the connect word's code
constexpr std::uint32_t factalways = factlevel + 63;               // set for every entry
EntryFacts entryfacts(const NodelistEntry& entry, bool withflags);
// The bit of value among the facts, once it is prepared (nofact: none).
void preparefact(RuleKind kind, RuleValue& value);

// The rules first to first + 63 whose condition the entry meets and whose
// consequence is still to be tested (brokenrule), one bit each from the
// lowest: the conditions of the usual entry in one call. broken: those
// the facts alone found broken. withflags: facts holds the flags.
std::uint64_t metrules(const RuleState& state, std::size_t first, const NodelistEntry& entry, const EntryFacts& facts,
                       bool withflags, Log& log, bool& met, std::uint64_t& broken);
// Whether the entry, meeting the rule's condition, breaks its consequence.
bool brokenrule(const RuleState& state, std::size_t rule, const NodelistEntry& entry, const EntryFacts& facts,
                bool withflags, Log& log, bool& met);
