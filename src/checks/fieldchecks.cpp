#include "checks/fieldchecks.h"

int checkascii(const NodelistEntry&, ProgramFiles&) { return 0; }
int checknumberfield(const NodelistEntry&, const Settings&, ProgramFiles&) { return 0; }
int checknodefieldempty(const NodelistEntry&, ProgramFiles&) { return 0; }
int checklocationfieldempty(const NodelistEntry&, ProgramFiles&) { return 0; }
int checksysopfieldempty(const NodelistEntry&, ProgramFiles&) { return 0; }
int checkphonefieldempty(const NodelistEntry&, ProgramFiles&) { return 0; }
int checkphonesubfields(const NodelistEntry&, const Settings&, ProgramFiles&) { return 0; }
int checkphoneascii(const NodelistEntry&, const Settings&, ProgramFiles&) { return 0; }
int checkbaudfieldempty(const NodelistEntry&, ProgramFiles&) { return 0; }
int checkbaudrates(const NodelistEntry&, const Settings&, ProgramFiles&) { return 0; }
