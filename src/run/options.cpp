/*
 * Turns the program's argument vector into a filled Options, or into one whose error holds a
 * console line. The table tells readcommandline which options exist; those it returns are copied
 * into their fields in turn, so a later one overwrites an earlier one. Faults of the command line
 * and options that do not go together are judged after that. Nothing is printed here: the outcome
 * is left in error for the caller.
 */
#include "run/options.h"

#include <array>
#include <charconv>

#include "platform/commandline.h"

namespace {

// Keys of options without a letter start at 256, above any unsigned char, so none can equal a
// letter key such as 'h' in the switch of readoptions. Each must stay distinct.
constexpr int failonfindingskey = 256;
constexpr int checkconfigkey = 257;
constexpr int allkey = 258;
constexpr int jsonkey = 259;
constexpr int splitnetskey = 260;
constexpr int failonnewkey = 261;
constexpr int listcheckskey = 262;
constexpr int formatkey = 263;
constexpr int diffkey = 264;
constexpr int writelistkey = 265;
constexpr int segmentkey = 266;
constexpr int zonekey = 267;
constexpr int htmlkey = 268;

// A new option needs a row here and a case in readoptions: with the row alone, the default case
// would drop it silently. The last member says whether it takes a value.
constexpr std::array<OptionSpec, 20> table{{
    {"help", 'h', false},
    {"version", 'V', false},
    {"quiet", 'q', false},
    {"dir", 'd', true},
    {"range", 'r', true},
    {"jobs", 'j', true},
    {"fail-on-findings", failonfindingskey, false},
    {"check-config", checkconfigkey, false},
    {"all", allkey, false},
    {"json", jsonkey, true},
    {"split-nets", splitnetskey, false},
    {"fail-on-new", failonnewkey, false},
    {"no-update", 'n', false},
    {"list-checks", listcheckskey, false},
    {"format", formatkey, true},
    {"diff", diffkey, true},
    {"write-list", writelistkey, true},
    {"segment", segmentkey, true},
    {"zone", zonekey, true},
    {"html", htmlkey, true},
}};

// A whole number from 1 to maxjobs, nothing around it.
std::optional<int> readjobs(const std::string& text) {
  int n = 0;
  const char* end = text.data() + text.size();
  const auto [at, error] = std::from_chars(text.data(), end, n);
  // from_chars skips no blanks and stops at the first character that is no digit: " 2" fails at
  // once, "2x" gives 2 but leaves at before end. "-3" parses and fails the lower bound; a number
  // too big for int comes back as an error.
  if (error != std::errc() || at != end || n < 1 || n > maxjobs) return std::nullopt;
  return n;
}

}  // namespace

Options readoptions(const std::vector<std::string>& arguments) {
  const CommandLine line = readcommandline(arguments, table);
  Options options;
  for (const GivenOption& given : line.options) {
    switch (given.key) {
      case 'h': options.help = true; break;
      case 'V': options.version = true; break;
      case 'q': options.quiet = true; break;
      case 'd': options.dir = given.value; break;
      case 'r': options.range = given.value; break;
      case 'j':
        options.jobs = readjobs(given.value);
        if (!options.jobs && options.error.empty())
          options.error =
              "Option needs a number from 1 to " + std::to_string(maxjobs) + " (--jobs " + given.value + ").";
        break;
      case failonfindingskey: options.failonfindings = true; break;
      case checkconfigkey: options.checkconfig = true; break;
      case allkey: options.all = true; break;
      case jsonkey: options.json = given.value; break;
      case splitnetskey: options.splitnets = true; break;
      case failonnewkey: options.failonnew = true; break;
      case 'n': options.noupdate = true; break;
      case listcheckskey: options.listchecks = true; break;
      case formatkey:
        if (given.value == "text" || given.value == "gnu") {
          options.format = given.value;
        } else if (options.error.empty()) {
          options.error = "Option needs text or gnu (--format " + given.value + ").";
        }
        break;
      case diffkey: options.diff = given.value; break;
      case writelistkey: options.writelist = given.value; break;
      case segmentkey: options.segment = given.value; break;
      case zonekey: options.zone = given.value; break;
      case htmlkey: options.html = given.value; break;
      default: break;
    }
  }
  options.nodelists = line.operands;
  // A fault replaces a bad value's message from the loop: -j 0 with an unknown option reports the
  // unknown option. The checks below write only while error is empty, so the first that applies is
  // the one reported.
  switch (line.fault) {
    case CommandLineFault::none: break;
    case CommandLineFault::unknown: options.error = "Unknown option (" + line.faultyoption + ")."; break;
    case CommandLineFault::missingvalue: options.error = "Option needs a value (" + line.faultyoption + ")."; break;
    case CommandLineFault::unexpectedvalue: options.error = "Option takes no value (" + line.faultyoption + ")."; break;
  }
  // The check reads the configuration alone: a list named with it would
  // look checked.
  if (options.error.empty() && options.checkconfig && !options.nodelists.empty())
    options.error = "Option takes no nodelist (--check-config).";
  if (options.error.empty() && options.listchecks && !options.nodelists.empty())
    options.error = "Option takes no nodelist (--list-checks).";
  // Only a list made in memory is written out.
  if (options.error.empty() && options.writelist && !options.diff)
    options.error = "Option needs --diff (--write-list).";
  // An empty --segment value satisfies this too: the optional is tested, not its text.
  if (options.error.empty() && options.zone && !options.segment) options.error = "Option needs --segment (--zone).";
  return options;
}
