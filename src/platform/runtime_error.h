// Runtime errors: failures of file and console operations, floating-point
// traps and heap exhaustion. Each ends the process with a line naming the error
// number, and the number is the exit status.
#pragma once

#include <string_view>

inline constexpr int kRuntimeBadNumber = 106;         // source line number does not convert
inline constexpr int kRuntimeDivisionByZero = 200;    // floating-point division by zero
inline constexpr int kRuntimeHeapOverflow = 203;      // memory could not be allocated
inline constexpr int kRuntimeOverflow = 205;          // floating-point overflow
inline constexpr int kRuntimeInvalidOperation = 207;  // e.g. the root of a negative number

// Writes "Runtime error N: what" to standard output (standard error if that
// fails), after flushing every open output file, and ends the process with exit
// status `code`. Safe to call from the floating-point trap handler. Of several
// threads that call it at once only the first writes and exits; the others
// wait for the end of the process.
[[noreturn]] void RuntimeError(int code, std::string_view what);

// RuntimeError for a failed operating-system call: the number is errno (5, an
// I/O error, if errno is 0) and the text names the operation and the cause.
[[noreturn]] void RuntimeErrorFromErrno(int errnoValue, std::string_view operation);

// Installs the handlers that turn heap exhaustion and floating-point traps into
// runtime errors, enables the traps for invalid operation, division by zero and
// overflow, and makes a closed pipe on standard output an error instead of a
// signal. Called first thing at start-up.
void InstallRuntimeErrorHandlers();

// Output files whose buffered lines must reach the disk before a runtime error
// ends the process. A writer registers itself while it is open.
class LineWriter;
void RegisterOpenWriter(LineWriter* writer);
void UnregisterOpenWriter(LineWriter* writer);
