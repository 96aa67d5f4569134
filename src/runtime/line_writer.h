// The one writer of text lines, for the console and for output files: every
// line ends with CR LF. The console is flushed line by line, so a runtime error
// line written later appears after everything printed before it; an output
// file goes to its name only when it is closed complete (SafeOutputFile).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "runtime/safe_output_file.h"

class LineWriter {
 public:
  // bestEffort flushes each line like eachLine but drops what cannot be
  // written: for standard error, whose loss must never end a run.
  enum class Flush { eachLine, whenFull, bestEffort };

  // Takes over the open descriptor fd; `name` names it in runtime error lines.
  LineWriter(int fd, Flush flush, std::string name);
  // Writes into `file` (whenFull), named by its final path; Close renames it
  // over that path.
  explicit LineWriter(SafeOutputFile file);
  // A descriptor's writer writes out what is still buffered (FlushQuietly), so
  // one that goes without Close, as one does when a runtime error unwinds past
  // it, keeps every line written to it; the descriptor is not closed. An
  // output file's writer that goes without Close leaves the final name as it
  // was and removes the temporary file.
  ~LineWriter();
  LineWriter(const LineWriter&) = delete;
  LineWriter& operator=(const LineWriter&) = delete;

  // Appends text and CR LF. A failing write is a runtime error (RuntimeError);
  // with bestEffort it is dropped.
  void WriteLine(std::string_view text);
  // Appends text without a line end; on the console it is shown at once.
  void Write(std::string_view text);
  // Writes out what is buffered; a failing write ends the run.
  void FlushBuffer();
  // Flushes and closes the descriptor, or commits the output file; a failing
  // close or rename ends the run.
  void Close();
  // Best-effort flush for the runtime error path: no error is reported, and no
  // memory is allocated, so it is safe inside a signal handler.
  void FlushQuietly() noexcept;

 private:
  void Append(std::string_view text);

  int fd_;
  std::optional<SafeOutputFile> file_;
  Flush flush_;
  std::string name_;
  char* buffer_;
  std::size_t used_ = 0;
};

// Starts the output file `path` (SafeOutputFile): the lines written reach
// `path` when the writer is closed, replacing what was there in one step. A
// failure ends the run with a runtime error naming the operating system's
// error number.
LineWriter CreateTextFile(const std::string& path);

// Writes out the buffered lines of every open console writer, as FlushQuietly
// does: for the end of a run that cannot unwind (the trap handler), so that
// nothing printed before it is lost. Allocates nothing.
void FlushOpenWritersQuietly() noexcept;
