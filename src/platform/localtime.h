// The current local date and time, for log lines and report headers.
#pragma once

#include <ctime>

std::tm localnow();
