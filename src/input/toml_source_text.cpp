// Line and character column to byte offset, over UTF-8 text.
#include "input/toml_source_text.h"

namespace {

// A byte that does not begin a character of its own: the continuation bytes
// of a UTF-8 sequence.
bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

bool IsTokenCharacter(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' ||
         c == '+' || c == '-' || c == '.' || c == ':';
}

}  // namespace

// Newlines alone split lines, so n of them give n + 1 entries; after a final newline the last
// entry equals text.size(), an empty line.
TomlSourceText::TomlSourceText(std::string_view text) : text_(text) {
  lineStart_.push_back(0);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') lineStart_.push_back(i + 1);
  }
}

// Needs line in 1..lineStart_.size() and column >= 1, which both callers check first. Even const
// calls move the cursor, so concurrent calls on one object would race.
std::size_t TomlSourceText::ByteOffset(std::size_t line, std::size_t column) const {
  if (line != cursorLine_ || column < cursorColumn_) {
    cursorLine_ = line;
    cursorColumn_ = 1;
    cursorOffset_ = lineStart_[line - 1];
  }
  // A column past the line's end stops at its newline or the end of the text, so the result never
  // exceeds text_.size() and substr in TokenAt cannot throw.
  while (cursorColumn_ < column && cursorOffset_ < text_.size() && text_[cursorOffset_] != '\n') {
    ++cursorOffset_;
    while (cursorOffset_ < text_.size() && IsContinuation(text_[cursorOffset_])) ++cursorOffset_;
    ++cursorColumn_;
  }
  return cursorOffset_;
}

std::string_view TomlSourceText::TokenAt(std::size_t line, std::size_t column) const {
  if (line < 1 || line > lineStart_.size() || column < 1) return "";
  const std::size_t start = ByteOffset(line, column);
  std::size_t end = start;
  while (end < text_.size() && IsTokenCharacter(text_[end])) ++end;
  return text_.substr(start, end - start);
}

// In "a = 1.5]", column 8 gives end = 7 and start walks back to 4. A position outside the text
// leaves start and end untouched.
bool TomlSourceText::TokenBefore(std::size_t line, std::size_t column, std::size_t& start,
                                 std::size_t& end) const {
  if (line < 1 || line > lineStart_.size() || column < 1) return false;
  end = ByteOffset(line, column);
  start = end;
  while (start > lineStart_[line - 1] && IsTokenCharacter(text_[start - 1])) --start;
  return start < end;
}
