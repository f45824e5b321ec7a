#include "config/rulereader.h"

void readrules(TextReader&, Settings&, ProgramFiles&) {}
int parserule(std::string&, Rule&, const Settings&, ProgramFiles&) { return 2; }
int rulekindof(std::string_view) { return -1; }
