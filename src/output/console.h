// Console lines of the run: every message but one starts with a blank.
#pragma once

#include <string_view>

// " message\n".
void showmessage(std::string_view message);
