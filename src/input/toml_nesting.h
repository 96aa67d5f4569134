// How deeply a TOML text nests its lists, tables and dotted keys, found before
// the text is parsed: the parser descends recursively, so a small hostile file
// nested a few thousand deep would overflow the stack.
#pragma once

#include <string_view>

// The limit a sheet is held to. A sheet needs one level of lists and keys of
// one part; the limit leaves room for any sheet a person writes and stays far
// below the depth at which the parser's recursion is a danger.
inline constexpr int kMaxTomlNesting = 8;

struct TomlNesting {
  bool tooDeep = false;
  int line = 0;  // line (from 1) where the limit was passed
  // The line (from 1) of the first character that is not ASCII outside
  // strings and comments, or just after the white space that a line-ending
  // backslash takes away inside a multi-line basic string; 0 if there is
  // none. The parser's tests of such a character for white space reach a
  // case it holds to be impossible, which is undefined behaviour; outside
  // strings and comments TOML allows none anyway.
  int nonAsciiLine = 0;
};

// Scans the text with the lexical rules of TOML for comments and the four
// kinds of string (so brackets and dots inside them do not count): passes the
// limit when more than kMaxTomlNesting lists and inline tables are open at
// once, or when one key (dotted, in a table header or before an "=") has more
// than kMaxTomlNesting dots; and finds the first character that is not ASCII
// where the parser cannot take one (nonAsciiLine). Reads nothing else; a text
// that is not valid TOML is left for the parser to reject.
TomlNesting ScanTomlNesting(std::string_view text);
