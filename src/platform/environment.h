// The process environment, read only.
#pragma once

#include <optional>
#include <string>

// The value of an environment variable; nothing when it is unset or empty.
std::optional<std::string> environmentvalue(const char* name);
