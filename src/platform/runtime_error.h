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

// Removes the output files still being written (RemovePendingOutputs), so that
// their earlier versions stay, writes "Runtime error N: what" to standard
// output (standard error if that fails) and ends the process with exit status
// `code`. Safe to call from the floating-point trap handler. Of several
// threads that call it at once only the first cleans up, writes and exits; the
// others wait for the end of the process.
[[noreturn]] void RuntimeError(int code, std::string_view what);

// RuntimeError for a failed operating-system call: the number is errno (5, an
// I/O error, if errno is 0) and the text names the operation and the cause.
[[noreturn]] void RuntimeErrorFromErrno(int errnoValue, std::string_view operation);

// Installs the handlers that turn heap exhaustion and floating-point traps into
// runtime errors, enables the traps for invalid operation, division by zero and
// overflow, makes a closed pipe on standard output and a file past the
// file-size limit (SIGXFSZ) write errors instead of signals, and installs the
// cleanup of pending output files on the terminating signals
// (InstallPendingOutputCleanup). Called first thing at start-up.
void InstallRuntimeErrorHandlers();
