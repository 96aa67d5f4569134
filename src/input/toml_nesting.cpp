// The nesting scan of a TOML text: brackets and braces outside strings and
// comments, and the dots of each key.
#include "input/toml_nesting.h"

#include <cstddef>

namespace {

// Index just past a string that opens at text[i] with the quote q (" or '):
// a one-line string ends at its closing quote or at the line's end; a string
// opened by three quotes ends at three, with up to two more quotes belonging
// to its content. Only the basic strings (") know the backslash escape.
bool IsAscii(char c) { return static_cast<unsigned char>(c) < 0x80; }

// Index past the white space and line ends that a line-ending backslash of a
// multi-line basic string takes away, from i just past the backslash; i
// itself when no line end follows (an escape of another kind).
std::size_t SkipLineEndingBackslash(std::string_view text, std::size_t i, int& line) {
  std::size_t j = i;
  while (j < text.size() && (text[j] == ' ' || text[j] == '\t' || text[j] == '\r')) ++j;
  if (j >= text.size() || text[j] != '\n') return i;
  while (j < text.size() &&
         (text[j] == ' ' || text[j] == '\t' || text[j] == '\r' || text[j] == '\n')) {
    if (text[j] == '\n') ++line;
    ++j;
  }
  return j;
}

std::size_t SkipString(std::string_view text, std::size_t i, char q, int& line,
                       TomlNesting& result) {
  const bool basic = q == '"';
  const bool multiline = text.substr(i, 3) == std::string_view(q == '"' ? "\"\"\"" : "'''");
  i += multiline ? 3 : 1;
  while (i < text.size()) {
    const char c = text[i];
    if (basic && multiline && c == '\\') {
      const std::size_t next = SkipLineEndingBackslash(text, i + 1, line);
      if (next != i + 1) {
        if (next < text.size() && !IsAscii(text[next]) && result.nonAsciiLine == 0) {
          result.nonAsciiLine = line;
        }
        i = next;
        continue;
      }
    }
    if (basic && c == '\\') {
      if (i + 1 < text.size() && text[i + 1] == '\n') ++line;
      i += 2;
      continue;
    }
    if (c == '\n') {
      if (!multiline) return i;
      ++line;
    }
    if (c == q) {
      if (!multiline) return i + 1;
      if (text.substr(i, 3) == std::string_view(q == '"' ? "\"\"\"" : "'''")) {
        i += 3;
        for (int extra = 0; extra < 2 && i < text.size() && text[i] == q; ++extra) ++i;
        return i;
      }
    }
    ++i;
  }
  return i;
}

}  // namespace

TomlNesting ScanTomlNesting(std::string_view text) {
  TomlNesting result;
  int line = 1;
  int depth = 0;
  int dots = 0;  // dots since the last character that ends a key or a value
  // A byte-order mark may open the text; the parser drops it.
  std::size_t i = text.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '"' || c == '\'') {
      i = SkipString(text, i, c, line, result);
      continue;
    }
    if (c == '#') {
      while (i < text.size() && text[i] != '\n') ++i;
      continue;
    }
    switch (c) {
      case '\n':
        ++line;
        dots = 0;
        break;
      case '[':
      case '{':
        ++depth;
        dots = 0;
        break;
      case ']':
      case '}':
        if (depth > 0) --depth;
        dots = 0;
        break;
      case '=':
      case ',':
        dots = 0;
        break;
      case '.':
        ++dots;
        break;
      default:
        if (!IsAscii(c) && result.nonAsciiLine == 0) result.nonAsciiLine = line;
        break;
    }
    if (depth > kMaxTomlNesting || dots > kMaxTomlNesting) {
      result.tooDeep = true;
      result.line = line;
      return result;
    }
    ++i;
  }
  return result;
}
