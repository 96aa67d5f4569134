// Runtime errors: failures of file and console operations, floating-point
// traps and heap exhaustion. Each ends the run with a line naming the error
// number, and the number is the exit status.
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

// Removes the output files still being written (RemovePendingOutputs), so
// that their earlier versions stay, writes "Runtime error N: what" with CR LF
// to standard output, or to standard error if that fails, and returns `code`,
// the exit status of the run. Allocates nothing, so it can report heap
// exhaustion itself.
int ReportRuntimeError(int code, std::string_view what) noexcept;

// The end of a run that cannot unwind (the floating-point trap handler): flushes
// every open writer, reports as ReportRuntimeError does and ends the
// process at once with exit status `code`. Safe inside a signal handler. Of
// several threads that call it at once only the first writes and exits; the
// others wait for the end of the process.
[[noreturn]] void EndWithRuntimeError(int code, std::string_view what) noexcept;

// Installs the handler that turns floating-point traps into runtime errors
// (200, 205, 207, which end the process from the handler), enables the traps
// for invalid operation, division by zero and overflow, makes a closed pipe on
// standard output and a file past the file-size limit (SIGXFSZ) write errors
// instead of signals, and installs the cleanup of pending output files on the
// terminating signals (InstallPendingOutputCleanup). Heap exhaustion is left
// to std::bad_alloc, which the driver reports as runtime error 203. Called
// first thing at start-up.
void InstallRuntimeErrorHandlers();

// Output files whose buffered lines must reach the disk before the trap handler
// ends the process. A writer registers itself while it is open.
class LineWriter;
void RegisterOpenWriter(LineWriter* writer);
void UnregisterOpenWriter(LineWriter* writer);
