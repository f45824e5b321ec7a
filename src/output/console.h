// Console lines of the run: every message but one starts with a blank.
// Fatal and usage texts go to stderr, everything else to stdout; each
// write flushes the other stream first, so that both keep their order when
// they go to one place (2>&1).
#pragma once

#include <string_view>

enum class Stream { out, err };

// The text as it stands.
void writeconsole(Stream stream, std::string_view text);
// " message\n" to stdout.
void showmessage(std::string_view message);
// " message\n" to stderr.
void showerror(std::string_view message);
