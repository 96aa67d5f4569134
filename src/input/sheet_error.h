// A measurement sheet that cannot be used: one line that names the file, the
// line, the key and what is wrong, in the form compilers give their errors.
#pragma once

#include <exception>
#include <string>
#include <utility>

class SheetError : public std::exception {
 public:
  explicit SheetError(std::string line) : line_(std::move(line)) {}
  // "FILE:LINE: error: KEY: what is wrong" (no ":LINE" where no line is to
  // blame, as for a key that is missing from the sheet), without a line end.
  const std::string& line() const { return line_; }
  const char* what() const noexcept override { return line_.c_str(); }

 private:
  std::string line_;
};
