// The text console: lines to standard output with CR LF, and the waits for
// Enter on standard input.
#pragma once

#include <string_view>

// Writes text and CR LF to standard output at once.
void ConsoleWriteLine(std::string_view text);
// Writes text and LF to standard error, as compilers write their diagnostics:
// a line for the person at the terminal, never part of the transcript. Best
// effort: a standard error that cannot be written loses the line.
void DiagnosticWriteLine(std::string_view text);
// Writes text without a line end to standard output at once (a prompt).
void ConsoleWrite(std::string_view text);
// Reads one line from standard input and discards it; returns at once at the
// end of input. A failing read ends the run with a runtime error.
void WaitForEnter();
