// Why a token of a measurement file is not a number, in the terms of the
// person who wrote it: the usual slips (a decimal comma, a unit after the
// number, a comment) are named with the text that would have been read.
#pragma once

#include <string>
#include <string_view>

// One phrase on the token (which must not convert), quoted as written:
//   ""                   -> "only blanks where a number should be"
//   "203,2"              -> "\"203,2\" has a decimal comma; write a point: 203.2"
//   "50mm", "96in", "8\"" -> "\"50mm\" has a unit after the number; write the
//                            number alone (lengths are in mm)", adding
//                            "1 in = 25.4 mm" for inches
//   "#", "//", ";", "%"  -> "\"# first pass\" is not a number, and '#' does not
//                            start a comment in a measurement file"
//   anything else        -> "\"moving\" is not a number"
// A token longer than 40 characters is quoted by its start and "...".
std::string WhyNotANumber(std::string_view token);

// True when text begins like a number (a digit, or a sign or point before a
// digit), as "50mm" and "50,8" do and "hole" does not.
bool BeginsLikeANumber(std::string_view text);
