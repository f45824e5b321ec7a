#include "config/configreader.h"

void readconfiguration(ProgramFiles&, Settings& settings) { setdefaults(settings); }
