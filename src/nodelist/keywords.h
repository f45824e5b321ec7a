// The one table of nodelist keywords: their names as written in the list,
// their codes, and the coordinator level of the four that open a part.
#pragma once

#include <optional>
#include <string_view>

#include "output/position.h"

// The keyword a (non-empty) keyword field names; exact when casesensitive,
// else without regard to case. Nothing for an illegal keyword.
std::optional<Keyword> keywordnamed(std::string_view field, bool casesensitive);
// The keyword's name in lower case; "node" for an empty keyword field and
// for none.
std::string_view keywordname(Keyword keyword);
// Zone, Region, Host and Hub open a part of the list at their level.
Level levelof(Keyword keyword);
