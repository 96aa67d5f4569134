// Which bytes start a well-formed UTF-8 sequence: 2 to 4 bytes, no overlong
// form, no UTF-16 surrogate, nothing past U+10FFFF.
#pragma once

#include <cstddef>
#include <string_view>

// The length of the valid UTF-8 sequence starting at text[i] (a byte of 0x80
// or more), 0 if none starts there.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t i);
