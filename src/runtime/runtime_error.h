// Runtime errors: failures of file and console operations, floating-point
// traps and heap exhaustion. Each ends the run with a line naming the error
// number, and the number is the exit status.
#pragma once

#include <string_view>

#include "runtime/runtime_failure.h"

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
