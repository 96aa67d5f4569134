// The text console: lines to standard output with CR LF, the program's remarks
// on standard error, and the waits for Enter on standard input.
#pragma once

#include <string_view>

// Writes text and CR LF to standard output at once.
void ConsoleWriteLine(std::string_view text);
// Writes text without a line end to standard output at once (a prompt).
void ConsoleWrite(std::string_view text);

// Writes text and CR LF to standard error at once. A standard error that
// cannot be written (closed, a full disk) drops the line: remarks never end a
// run.
void ErrorWriteLine(std::string_view text);
// Writes text without a line end to standard error at once, as ErrorWriteLine.
void ErrorWrite(std::string_view text);

// Reads one line from standard input and discards it; returns at once at the
// end of input. A failing read ends the run with a runtime error.
void WaitForEnter();
// WaitForEnter, with `prompt` written first on standard error (without a line
// end) when standard input is a terminal, so that a person there sees that the
// program waits; input from a file or a pipe gets no prompt.
void WaitForEnter(std::string_view prompt);
