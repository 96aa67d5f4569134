// The characters of a TOML value as the text writes them, found from the line
// and column the parser gives (columns count characters, not bytes): numbers
// are read again from their own digits, and messages quote them as written.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

class TomlSourceText {
 public:
  // Keeps a view of text, which must outlive this object.
  explicit TomlSourceText(std::string_view text);

  // The number, boolean or bare word that begins at line and column (both
  // from 1): the run of letters, digits, '_', '+', '-', '.' and ':' there; ""
  // where the position lies outside the text.
  std::string_view TokenAt(std::size_t line, std::size_t column) const;

  // The bytes [start, end) of the token that ends just before line and column,
  // as the parser's errors point past a number they refuse; false when no
  // token ends there.
  bool TokenBefore(std::size_t line, std::size_t column, std::size_t& start,
                   std::size_t& end) const;

 private:
  std::size_t ByteOffset(std::size_t line, std::size_t column) const;

  std::string_view text_;
  std::vector<std::size_t> lineStart_;  // byte offset of each line, [0] for line 1
  // The last position found, so that the elements of one long line, asked
  // for in order, are found in one pass over it rather than one pass each.
  mutable std::size_t cursorLine_ = 0;
  mutable std::size_t cursorColumn_ = 0;
  mutable std::size_t cursorOffset_ = 0;
};
