/*
 * Finds what a run would ignore, misread or pass over in Zorvane.cfg and words it as notes with
 * line numbers. A key line first goes through the test both key sections share, and only when that
 * finds nothing is its value tested by the kind of the key. The sections are checked in a separate
 * pass over the whole file. No function here changes the settings: a note tells how the run takes
 * a line ("read as 0", "is ignored"), so a change in how the reader takes values has to be
 * followed here.
 */
#include "config/configdiagnostics.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <utility>

#include "common/text.h"
#include "config/checkkeys.h"
#include "config/configreader.h"
#include "config/generalkeys.h"

namespace {

bool isgeneralkey(std::string_view key) { return findgeneralkey(key) != nullptr; }

// The comparison is exact, so key has to come in lower case like the keys of the table.
bool ischeckskey(std::string_view key) {
  return std::any_of(checkkeys().begin(), checkkeys().end(), [&](const CheckKey& k) { return key == k.key; });
}

// The known key nearest to a typo, when it is near enough to be meant.
std::string nearestkey(std::string_view key, bool general) {
  std::string best;
  // Starting at 3 with a strict comparison allows distances up to 2, and of equally near keys the
  // first in table order wins.
  std::size_t bestdistance = 3;  // two typos at most
  const auto consider = [&](std::string_view known) {
    const std::size_t distance = editdistance(key, known);
    // The second condition allows one edit per three characters: "checkasci" (9) at distance 1
    // from checkascii passes, a key of five characters may differ by one edit, and one of two gets
    // no suggestion.
    if (distance < bestdistance && distance * 3 <= key.size()) {
      bestdistance = distance;
      best = known;
    }
  };
  if (general) {
    for (const GeneralKey& k : generalkeys()) consider(k.key);
  } else {
    for (const CheckKey& k : checkkeys()) consider(k.key);
  }
  return best;
}

// The value without a ";" comment and the blanks before it.
std::string_view withoutcomment(std::string_view value) { return striptrailingwhite(value.substr(0, value.find(';'))); }

// A key that is right but stands in the wrong section is named as such before any guess, since a
// nearest key of this section would mislead.
std::string unknownkey(std::string_view key, bool general) {
  std::string text = std::string(key) + ": unknown key";
  if (general && ischeckskey(key)) return text + " in [general] (a key of [checks])";
  if (!general && isgeneralkey(key)) return text + " in [checks] (a key of [general])";
  const std::string nearest = nearestkey(key, general);
  return nearest.empty() ? text : text + " (" + nearest + "?)";
}

// A key line that the run does not read as its writer meant; empty when it
// reads. Covers what both key sections share.
std::string keylineproblem(std::string_view key, std::optional<std::string_view> value, bool general) {
  // An indented line arrives with an empty key and its text as the value, so the value is what the
  // message shows.
  if (key.empty()) {
    return std::string(value.value_or("")) + ": a key starts in the first column (read as no key)";
  }
  const std::size_t equals = key.find('=');
  // Catches "numberfields = 8", where the blank has already split the line and the "=" starts the
  // value; "numberfields=8" has it inside the key.
  const bool valueequals = value && !value->empty() && value->front() == '=';
  if (equals != std::string_view::npos || valueequals) {
    // When only the value holds the "=", equals is npos and substr gives the whole key.
    const std::string_view name = key.substr(0, equals);
    std::string written = std::string(key);
    if (value) written += " " + std::string(*value);
    std::string text = written + ": key joined to its value by \"=\" (a blank separates them)";
    // A misspelt name is reported in the same note, so "checkasci=1" shows both mistakes at once.
    if (!(general ? isgeneralkey(name) : ischeckskey(name))) text += "; " + unknownkey(name, general);
    return text;
  }
  if (!(general ? isgeneralkey(key) : ischeckskey(key))) return unknownkey(key, general);
  return "";
}

// A switch reads no value: a value after it changes nothing, which is not
// what "checkascii no" means to its writer.
std::string switchvalueproblem(std::string_view key, std::optional<std::string_view> value) {
  if (!value) return "";
  const std::string_view text = withoutcomment(*value);
  // "checkascii ; a note" ends here: what remains without the comment is empty and no value.
  if (text.empty()) return "";
  return std::string(key) + ": takes no value, " + std::string(text) + " is ignored (" + std::string(key) +
         " is on; comment the key out to switch it off)";
}

std::string numberproblem(std::string_view key, std::optional<std::string_view> value, std::int32_t fallback) {
  if (!value || value->empty()) return std::string(key) + ": no value (" + std::to_string(fallback) + " stays)";
  std::size_t used = 0;
  // The number at the front is read and used tells how many characters it took. "8x" gives 8 with
  // "x" left over, "eight" gives 0 with nothing used; both are reported with the number the run
  // goes on with.
  const std::int32_t number = readinteger(*value, used);
  const std::string_view rest = skipwhite(value->substr(used));
  // "numberfields ; note" reads as 0: then the comment is what is shown.
  const std::string written(withoutcomment(*value).empty() ? *value : withoutcomment(*value));
  if (used == 0 || (!rest.empty() && rest.front() != ';'))
    return std::string(key) + ": " + written + " is not a number (read as " + std::to_string(number) + ")";
  // from_chars takes neither leading blanks nor a "+", so both are removed first. The front
  // exists, because used is above 0 at this point.
  std::string_view digits = skipwhite(value->substr(0, used));
  if (digits.front() == '+') digits.remove_prefix(1);
  long long exact = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), exact);
  // The same digits are read again with more bits: 99999999999 differs from the 2147483647 read
  // above. A number too long even for long long comes back as an error and is reported too.
  if (error != std::errc() || exact != number)
    return std::string(key) + ": " + written + " is beyond the 32-bit range (read as " + std::to_string(number) + ")";
  return "";
}

// "Z", "Z:R", "Z:R:H" or "Z:R:H:H", a part after the zone empty or a
// number.
std::string rangeproblem(std::optional<std::string_view> value) {
  if (!value) return "";
  const std::string_view text = withoutcomment(*value);
  if (text.empty()) return "";
  std::size_t parts = 0;
  bool correct = true;
  std::size_t start = 0;
  for (;;) {
    const std::size_t colon = text.find(':', start);
    const std::string_view part = text.substr(start, colon == std::string_view::npos ? colon : colon - start);
    std::size_t used = 0;
    readinteger(part, used);
    // The zone must be a number, while a later part may be empty, so "2::5" passes and "all" does
    // not. Comparing used with the length rejects a part with anything behind its number, such as
    // "24x".
    if ((used == 0 && (parts == 0 || !part.empty())) || used != part.size()) correct = false;
    ++parts;
    if (colon == std::string_view::npos) break;
    start = colon + 1;
  }
  // Parts are counted to the end, so "2:24:1:2:3" fails here by its five parts, although each one
  // is a number.
  if (correct && parts <= 4) return "";
  return "resultrange: " + std::string(text) + " is no zone[:region[:host[:hub]]]";
}

std::string_view headerof(std::string_view line) {
  line = striptrailingwhite(skipwhite(line));
  const std::size_t close = line.find(']');
  // Text behind the bracket is left out of the message and of the distance; a header without "]"
  // is shown whole.
  return close == std::string_view::npos ? line : line.substr(0, close + 1);
}

}  // namespace

void checkgeneralkey(ConfigCheck& check, std::int64_t line, std::string_view key,
                     std::optional<std::string_view> value) {
  std::string problem = keylineproblem(key, value, true);
  const GeneralKey* const known = findgeneralkey(key);
  // Only a known key has a kind. An unknown one already has its problem from keylineproblem, and
  // testing known as well keeps the switch from a null pointer.
  if (problem.empty() && known != nullptr) {
    // Made once: a Settings made and freed for each key line of [general]
    // cost about 10 us of a run on a small list.
    static const Settings defaults = [] {
      Settings made;
      setdefaults(made);
      return made;
    }();
    // Each kind uses its own test. A path may be any text, so nothing is reported for it.
    switch (known->kind) {
      case GeneralKind::number: problem = numberproblem(key, value, defaults.*known->number); break;
      case GeneralKind::onswitch: problem = switchvalueproblem(key, value); break;
      case GeneralKind::range: problem = rangeproblem(value); break;
      case GeneralKind::path: break;
    }
  }
  if (!problem.empty()) noteproblem(&check, line, std::move(problem));
}

void checkcheckskey(ConfigCheck& check, std::int64_t line, std::string_view key,
                    std::optional<std::string_view> value) {
  std::string problem = keylineproblem(key, value, false);
  // checkredundanthub is the one key of [checks] that takes a value; for the others,
  // stripuserflags included, a value is reported as ignored.
  if (problem.empty() && key != "checkredundanthub") problem = switchvalueproblem(key, value);
  if (!problem.empty()) noteproblem(&check, line, std::move(problem));
  if (key != "checkredundanthub" || !value) return;
  // The run looks for each field word anywhere in the value.
  const std::string_view words = withoutcomment(*value);
  std::size_t start = 0;
  // Splits at commas, blanks and tabs. Separators in a row, as in "sysop, phone", give empty words
  // that are skipped.
  while (start < words.size()) {
    const std::size_t end = words.find_first_of(", \t", start);
    const std::string_view word = words.substr(start, end == std::string_view::npos ? end : end - start);
    start = end == std::string_view::npos ? words.size() : end + 1;
    if (word.empty()) continue;
    const auto named = [&](const HubCompareField& n) { return word == n.key; };
    if (std::any_of(hubcomparefields().begin(), hubcomparefields().end(), named)) continue;
    std::string readas;
    for (const HubCompareField& n : hubcomparefields()) {
      // Follows the run's search anywhere in the value: "phones" contains phone and is read as
      // phone, "phon" contains no field and is ignored.
      if (word.find(n.key) != std::string_view::npos) readas += (readas.empty() ? "" : ",") + std::string(n.key);
    }
    noteproblem(&check, line,
                "checkredundanthub: " + std::string(word) + " is no field (node, location, sysop, phone, baud, flag)" +
                    (readas.empty() ? std::string(", ignored") : ", read as " + readas));
  }
}

// List items hold no blanks: a blank in one (as after "V32, ") makes an
// item that no flag, rate or phone can match.
void checklistitems(ConfigCheck* check, std::int64_t line, std::string_view header, std::string_view items) {
  // Takes a pointer, unlike the key checks, so it can be called without a record and then costs no
  // scan.
  if (check == nullptr) return;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = items.find(',', start);
    const std::string_view item = items.substr(start, comma == std::string_view::npos ? comma : comma - start);
    if (std::any_of(item.begin(), item.end(), iswhite))
      noteproblem(check, line,
                  std::string(header) + ": item \"" + std::string(item) + "\" holds a blank and matches nothing");
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
}
// What only the check looks for, since a run passes over it: sections it
// does not know, a known section written twice (a run reads the first),
// and text before the first section.
void checksections(TextReader& file, ConfigCheck& check) {
  // Earlier reading may have left the file anywhere. Afterwards it stands at its end, so whoever
  // reads on has to rewind again.
  file.rewind();
  std::vector<std::pair<std::string_view, std::int64_t>> seen;
  bool insection = false;
  std::string line;
  while (file.readline(line)) {
    // Makes "[CHECKS]" match; it also means that the messages show headers in lower case.
    lowercase(line);
    const BodyLine kind = classifyline(line);
    if (kind == BodyLine::skip) continue;
    if (kind == BodyLine::use) {
      if (!insection) noteproblem(&check, file.linenumber(), "text before the first section, not read");
      continue;
    }
    // Set by an unknown header as well, so the lines under "[checkz]" get no notes of their own;
    // the one for the header covers them.
    insection = true;
    const std::string_view rest = skipwhite(line);
    // known will view a text of sectionheaders() and not line, which the next readline overwrites;
    // seen keeps these views for the whole loop.
    std::string_view known;
    for (const std::string_view header : sectionheaders())
      if (rest.starts_with(header)) known = header;
    if (known.empty()) {
      const std::string_view header = headerof(line);
      std::string nearest;
      std::size_t bestdistance = 3;
      const auto consider = [&](std::string_view name) {
        const std::size_t distance = editdistance(header, name);
        // Up to two edits are accepted with no regard to length, unlike in nearestkey: "[checkz]"
        // is one away from "[checks]".
        if (distance < bestdistance) {
          bestdistance = distance;
          nearest = name;
        }
      };
      for (const std::string_view name : sectionheaders()) consider(name);
      noteproblem(&check, file.linenumber(),
                  std::string(header) + ": unknown section, not read" + (nearest.empty() ? "" : " (" + nearest + "?)"));
      continue;
    }
    // Only the first line of a section is stored, so a third copy is also reported against the
    // first, the one that is read.
    const auto first = std::find_if(seen.begin(), seen.end(), [&](const auto& s) { return s.first == known; });
    if (first == seen.end()) {
      seen.emplace_back(known, file.linenumber());
    } else {
      noteproblem(&check, file.linenumber(),
                  std::string(known) + ": section written again, not read (the one read is at line " +
                      std::to_string(first->second) + ")");
    }
  }
}

// Lists what is on in table order, [general] before [checks], whatever the order in the file. The
// two keys that are not plain are added at the end by hand; another such key would be missing
// until it gets its own lines here.
std::vector<std::string> onswitchkeys(const Settings& settings) {
  std::vector<std::string> on;
  for (const GeneralKey& k : generalkeys()) {
    if (k.kind == GeneralKind::onswitch && settings.*k.onswitch) on.emplace_back(k.key);
  }
  for (const CheckKey& k : checkkeys()) {
    if (k.plain && settings.*k.field) on.emplace_back(k.key);
  }
  if (settings.stripuserflags) on.emplace_back("stripuserflags");
  // Written as it could stand in the file, with the compared fields as its value:
  // "checkredundanthub node,sysop".
  if (settings.checkredundanthub) {
    std::string fields;
    for (const HubCompareField& n : hubcomparefields()) {
      if (settings.*n.field) fields += (fields.empty() ? "" : ",") + std::string(n.key);
    }
    on.push_back("checkredundanthub " + fields);
  }
  return on;
}
