// Standard input as the bytes of a TextReader ("-" on the command line): a
// read that an interrupting signal ends, as the end of the text, so that
// the run can stop.
#pragma once

#include <memory>

#include "platform/textfile.h"

std::unique_ptr<ByteSource> standardinput();
