// Nodelist selection and nodelist date: the newest of several candidate
// nodelists by the date of their identification lines, and day counts.
#pragma once

#include <cstdint>

#include "run/programfiles.h"
#include "run/runstate.h"

// Turns the command-line arguments into the chosen nodelistpath (or empty).
void selectnodelist(ProgramFiles& files);
// Fills idtext, month, day, year and daynumber from idline.
void readidline(NodelistDate& date);
std::int32_t daycount(std::int32_t day, std::int32_t month, std::int32_t year);
int isleapyear(std::int32_t year);
