// The handoffs the engine tells ThreadSanitizer of: common/handoff.h, where
// the checks' own parallel work finds them too.
#pragma once

#include "common/handoff.h"
