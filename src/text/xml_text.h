// Any text as well-formed XML character data, for the report and the mask.
#pragma once

#include <cstddef>
#include <string>

// Text with &, <, > and " escaped for XML, control characters (but tab, CR
// and LF) as blanks and every byte that starts no valid UTF-8 sequence as
// U+FFFD, so that any title gives well-formed XML.
std::string XmlEscape(const std::string& text);

// The length of the valid UTF-8 sequence starting at text[i] (a byte of 0x80
// or more), 0 if none starts there.
std::size_t Utf8SequenceLength(const std::string& text, std::size_t i);
