// Any text as well-formed XML character data, for the report and the mask.
#pragma once

#include <string>

// Text with &, <, > and " escaped for XML, control characters (but tab, CR
// and LF) as blanks and every byte that starts no valid UTF-8 sequence as
// U+FFFD, so that any title gives well-formed XML.
std::string XmlEscape(const std::string& text);
