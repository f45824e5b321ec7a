// The edits the parser makes to an entry's flag text. Each works on text
// from offset `from` to its end, commas still in place.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// IBN:24554,ITN:60177 becomes IBN,ITN.
void cutinternetflags(std::string& text, std::size_t from = 0);
// #02#09 becomes #02,#09 and !08!10 becomes !08,!10. True when a comma
// was put in.
bool splitmailperiodflags(std::string& text, std::size_t from = 0);
// Normalises the group of user flags that begins at `from` with its U:
// UENC,UNEC becomes U,ENC,NEC. True when a comma was put in after the U.
bool stripuserflags(std::string& text, std::size_t from = 0);
// Offset at which the user flags begin in a flag text (at their U), or npos.
std::size_t finduserflags(std::string_view flags, bool casesensitive);
