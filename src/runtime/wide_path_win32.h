// File names on Windows: the program keeps them in UTF-8, the system takes
// them in UTF-16 (the wide-character calls, which reach every name, unlike
// the calls of the ANSI code page).
#pragma once

#include <string>
#include <string_view>

// The UTF-16 form of a UTF-8 name; a name that is not valid UTF-8 (typed in
// the ANSI code page) is read in that code page instead.
std::wstring WidePath(std::string_view utf8);

// The UTF-8 form of a UTF-16 text.
std::string Utf8FromWide(std::wstring_view wide);
