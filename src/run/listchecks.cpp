/*
 * Turns the settings and the tables of check names into one text, written to the standard output
 * in a single call. The reading is kept apart from the building of the text, which depends only on
 * its arguments and those tables. A configuration that cannot be opened is no error here: the
 * listing then says that all is off.
 */
#include "run/listchecks.h"

#include <string_view>

#include "config/checkkeys.h"
#include "config/configreader.h"
#include "output/console.h"
#include "output/log.h"
#include "platform/textfile.h"

namespace {

constexpr std::size_t keywidth = 24;

std::string padright(std::string_view text, std::size_t width) {
  std::string padded(text);
  // Longer text is kept whole; without the test the unsigned difference would wrap round.
  if (padded.size() < width) padded.append(width - padded.size(), ' ');
  return padded;
}

// The path on the console: control characters shown as "?".
std::string showable(std::string_view text) {
  std::string shown(text);
  for (char& c : shown)
    if ((static_cast<unsigned char>(c) < 32 && c != '\t') || c == 127) c = '?';
  return shown;
}

}  // namespace

std::string listcheckstext(const std::string& configpath, const Settings& settings, bool read) {
  std::string text = "\n Checks of [checks]; on: switched on by " + showable(configpath);
  text += read ? "\n\n" : " (not there: all off)\n\n";
  // Leading blank, key column and the five characters of "on   " or "off  ": 1 + 24 + 5 = 30,
  // where the descriptions start.
  const std::string indent(1 + keywidth + 5, ' ');
  for (const CheckKey& k : checkkeys()) {
    const bool on = read && settings.*k.field;
    text += " " + padright(k.key, keywidth) + (on ? "on   " : "off  ") + std::string(k.description) + "\n";
    text += indent + (k.messages.empty() ? std::string("no messages of its own") : "gives: " + std::string(k.messages));
    text += "\n";
  }
  text += "\n Check names besides them:\n";
  for (const CheckName& n : othercheckname())
    text += " " + padright(n.name, keywidth) + "     gives: " + std::string(n.messages) + "\n";
  return text;
}

int listchecks(const ProgramDir& dir) {
  // No separator is added, so dir.path has to end with one.
  const std::string path = dir.path + "Zorvane.cfg";
  TextReader file;
  Settings settings;
  const bool read = file.open(path);
  if (read) {
    Log nolog;  // never opened: the listing writes no log
    readconfiguration(file, settings, nolog);
  }
  writeconsole(Stream::out, listcheckstext(path, settings, read));
  return 0;
}
