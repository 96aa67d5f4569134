// A decimal comma in a list of numbers: "0,86" in a TOML array is read as the
// two numbers 0 and 86, so a list with one number too many may hold one.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

// One element of a list as the parser typed it.
struct ListNumber {
  bool integer = false;  // written without a point or an exponent
  bool negative = false;
};

// The index of the first element that, with the one after it, reads like one
// number written with a decimal comma: an integer followed by an integer
// without a sign ("0,86", "2438,5"), in a list that also holds a number
// with a point or an exponent; nullopt when there is none. The caller
// asks only when the list holds one element more than it should, where such a
// pair is the likely cause.
std::optional<std::size_t> DecimalCommaPair(const std::vector<ListNumber>& list);
