// The date of a session as ISO 8601 writes it: a calendar date, or a date and a
// time of day with an optional zone.
#pragma once

#include <string_view>

// True for YYYY-MM-DD (a day that exists), optionally followed by T (or one
// space) and HH:MM, HH:MM:SS or HH:MM:SS.fraction, and then optionally Z or
// +HH:MM / -HH:MM.
bool IsIsoDate(std::string_view text);
