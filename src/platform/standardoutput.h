// Standard output taken over for data: the program's own stream to what
// standard output was, while standard output itself goes where standard
// error goes, so that every console line, whoever writes it, lands on
// stderr.
#pragma once

#include "platform/file.h"

// Nothing when standard output was not open or could not be moved. Called
// before anything is written to stdout: stdout is line-buffered from then on.
File takestandardoutput();
