// A nodediff applied to the list it was made from: its first line is that
// list's first line, then commands "Ann" (add the next nn lines of the
// diff), "Cnn" (copy the next nn lines of the list) and "Dnn" (skip them),
// up to its end or a Ctrl-Z. The new list is made in memory, each line with
// the line end the diff or the list gave it, so that it reads as the file
// its publisher made would. A diff that does not apply is fatal.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/textfile.h"

// The names the messages give the two texts, as the console shows them.
struct NodediffNames {
  std::string diff;
  std::string list;
};

// The list's first line, read to find the list the diff wants, goes first.
struct ListStart {
  std::string_view line;
  LineEnd end = LineEnd::none;
};

// diff and list are read on from after their first lines. The new list
// ends in a Ctrl-Z when the list did; reserve is what the new list's text
// is given room for at once (the list's size, where known). Fatal, each
// with its own message naming both texts and the diff's line: a line that
// is no command, a count past the end of the diff or of the list, lines of
// the list left after the last command, a diff of no command.
std::string applynodediff(TextReader& diff, TextReader& list, const ListStart& start, const NodediffNames& names,
                          std::int64_t reserve = 0);

// The name of the list a diff makes: the list's name with its extension
// (or, without one, after it) the new list's day number in three digits:
// NODELIST.099 and day 106 give NODELIST.106.
std::string nodediffresultname(std::string_view listname, std::int32_t daynumber);

// A list as it is distributed: every line ended by CR LF, a Ctrl-Z after
// the last; what followed a Ctrl-Z in text is not part of it.
std::string distributionform(std::string_view text);
