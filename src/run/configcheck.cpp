/*
 * Turns one reading of a configuration into text for the console and an exit code.
 * checkconfiguration opens the file and has it read into a Settings and a ConfigCheck;
 * checkrulewords then notes further problems in that same ConfigCheck, and configchecktext renders
 * both objects without changing them. The order matters: the rule words can be checked only once
 * the rules are read, and the text and exit code must come after the last problem is noted.
 */
#include "run/configcheck.h"

#include <string_view>
#include <vector>

#include "common/text.h"
#include "config/configdiagnostics.h"
#include "config/configreader.h"
#include "output/console.h"
#include "output/fatal.h"
#include "output/log.h"
#include "platform/fileinfo.h"
#include "platform/textfile.h"
#include "rules/conditions.h"

namespace {

// A configuration line or path on the console, whole.
std::string showable(std::string_view text) { return showabletext(text, std::string_view::npos); }

// Only exactly 1 takes the singular, so a section that is there but empty reads "0 rules".
std::string counted(int count, std::string_view one, std::string_view many) {
  return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

// What a section holds, in its own word.
std::string contents(const SectionSeen& section) {
  if (section.line == 0) return "not present";
  const std::string_view header = section.header;
  if (header == "[general]" || header == "[checks]") return counted(section.count, "key", "keys");
  if (header == "[accepted]") return counted(section.count, "accepted finding", "accepted findings");
  if (header == "[rules]") return counted(section.count, "rule", "rules");
  return counted(section.count, "item", "items");
}

// Text already at or over the width comes back whole, never cut, so a long header would push its
// row out of line.
std::string padright(std::string text, std::size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

std::string padleft(const std::string& text, std::size_t width) {
  // The sizes are compared before subtracting because they are unsigned: a longer text would
  // otherwise wrap round to a huge count of blanks.
  return std::string(text.size() < width ? width - text.size() : 0, ' ') + text;
}

// The words after a label, wrapped below 80 columns.
std::string wrapped(std::string_view label, const std::vector<std::string>& words) {
  if (words.empty()) return " " + std::string(label) + " none\n";
  std::string text = " " + std::string(label);
  std::size_t column = text.size();
  for (std::size_t i = 0; i < words.size(); ++i) {
    // The comma joins its word before measuring, so it counts towards the width and never starts a
    // line.
    const std::string word = words[i] + (i + 1 < words.size() ? "," : "");
    // The second condition keeps the first word beside the label, however long. With "Switches
    // on:" column starts at 13, and "keepresult," takes it to 25.
    if (column + 1 + word.size() > 78 && column > label.size() + 1) {
      text += "\n  ";
      column = 2;
    } else {
      text += ' ';
      ++column;
    }
    text += word;
    column += word.size();
  }
  return text + "\n";
}

void checkruleword(const std::string& problem, const RuleSeen& rule, ConfigCheck& check) {
  // An empty problem means the word is good.
  if (!problem.empty()) noteproblem(&check, rule.line, "incorrect rule (" + problem + "): " + rule.text);
}

}  // namespace

void checkrulewords(const Settings& settings, ConfigCheck& check) {
  // Rule i of the settings and entry i of the check must be the same rule, as only the latter
  // knows its line and text.
  for (std::size_t i = 0; i < settings.rules.size() && i < check.rules.size(); ++i) {
    const Rule& rule = settings.rules[i];
    checkruleword(wordproblem(rule.conditionkind, rule.conditionvalue), check.rules[i], check);
    for (const std::string& value : rule.values)
      checkruleword(wordproblem(rule.consequencekind, value), check.rules[i], check);
  }
  // These problems were noted after those of the reading, whatever their lines, so the list is put
  // in order again.
  sortproblems(check);
}

std::string configchecktext(const std::string& configpath, const Settings& settings, const ConfigCheck& check,
                            bool quiet) {
  std::string problems;
  for (const ConfigProblem& problem : check.problems)
    problems += showable(configpath) + ":" + std::to_string(problem.line) + ": " + showable(problem.text) + "\n";
  // Without problems this is the empty string, so a quiet check prints nothing.
  if (quiet) return problems;

  std::string text = "\n Configuration file " + showable(configpath) + "\n\n";
  text += " " + padright("Section", 22) + padleft("Line", 6) + "  Holds\n";
  for (const SectionSeen& section : check.sections) {
    // An absent section gets a blank line number, still padded to six columns.
    const std::string line = section.line == 0 ? "" : std::to_string(section.line);
    text += " " + padright(std::string(section.header), 22) + padleft(line, 6) + "  " + contents(section) + "\n";
  }
  text += "\n" + wrapped("Switches on:", onswitchkeys(settings));
  text += "\n Rules read: " + std::to_string(check.rules.size()) + "\n";
  for (const RuleSeen& rule : check.rules)
    text += "   line " + std::to_string(rule.line) + ": " + showable(rule.text) + "\n";
  text += "\n";
  if (!problems.empty()) text += problems + "\n";
  if (check.problems.empty()) return text + " No problems found.\n";
  return text + " Problems found: " + std::to_string(check.problems.size()) + ".\n";
}

int checkconfiguration(const ProgramDir& dir, bool quiet) {
  // The name is appended directly, so dir.path must end with its separator.
  const std::string path = dir.path + "Zorvane.cfg";
  TextReader file;
  // A FIFO there would hold the check for ever.
  if (!file.openregular(path)) {
    // A run would copy the template into a given directory first; the
    // check writes nothing, so it says so.
    std::string detail;
    // A file that exists but does not open gets no such hint.
    if (dir.source != DirSource::executable && !pathexists(path))
      detail = "A run copies the template Zorvane.cfg here first; this check creates nothing.";
    fatalwithdetail("Could not open configuration file.", path, ConsoleForm::messagewithtext, detail);
  }
  Settings settings;
  Log nolog;  // never opened: the check writes no log
  ConfigCheck check;
  // Fills the rules in both settings and check, which the next call pairs by index.
  readconfiguration(file, settings, nolog, &check);
  checkrulewords(settings, check);
  writeconsole(Stream::out, configchecktext(path, settings, check, quiet));
  return check.problems.empty() ? 0 : 1;
}
