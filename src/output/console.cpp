#include "output/console.h"

#include <cstdio>

void showmessage(std::string_view message) { std::printf(" %.*s\n", static_cast<int>(message.size()), message.data()); }
