// The program's own messages that end a run (bad input, usage, too few zones):
// thrown where the fault is found, printed by main, which then exits with 1.
#pragma once

#include <exception>
#include <string>
#include <utility>

class FatalMessage : public std::exception {
 public:
  explicit FatalMessage(std::string line) : line_(std::move(line)) {}
  // The message line as printed, without its line end. It may hold any byte
  // (a bad token is quoted as it was read), so it is not a C string.
  const std::string& line() const { return line_; }
  const char* what() const noexcept override { return "zonal: fatal message"; }

 private:
  std::string line_;
};
