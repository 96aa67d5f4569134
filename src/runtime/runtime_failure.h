// The runtime error on its way to the driver: its number and text, and the
// throws that start it. Every layer may throw one; only the driver reports it.
#pragma once

#include <exception>
#include <string>
#include <string_view>
#include <utility>

inline constexpr int kRuntimeBadNumber = 106;         // source line number does not convert
inline constexpr int kRuntimeDivisionByZero = 200;    // floating-point division by zero
inline constexpr int kRuntimeHeapOverflow = 203;      // memory could not be allocated
inline constexpr int kRuntimeOverflow = 205;          // floating-point overflow
inline constexpr int kRuntimeInvalidOperation = 207;  // e.g. the root of a negative number

// A runtime error on its way to the driver, which prints it as the runtime
// error line (ReportRuntimeError) and ends the run with its number as the exit
// status. Code that runs many computations in one process catches it instead.
class RuntimeFailure : public std::exception {
 public:
  RuntimeFailure(int code, std::string text) : code_(code), text_(std::move(text)) {}
  // The error number, which is also the exit status of the run it ends.
  int code() const { return code_; }
  // What failed, as the runtime error line shows it after "Runtime error N: ".
  const std::string& text() const { return text_; }
  const char* what() const noexcept override { return text_.c_str(); }

 private:
  int code_;
  std::string text_;
};

// Throws RuntimeFailure(code, what). Open writers lose nothing on the way:
// each flushes its buffered lines as the stack unwinds past it; an output file
// not yet complete (SafeOutputFile) is removed, and its earlier version stays.
[[noreturn]] void RuntimeError(int code, std::string_view what);

// RuntimeError for a failed operating-system call: the number is errno (5, an
// I/O error, if errno is 0) and the text names the operation and the cause.
[[noreturn]] void RuntimeErrorFromErrno(int errnoValue, std::string_view operation);
