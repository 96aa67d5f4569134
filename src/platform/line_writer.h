// The one writer of text lines, for the console and for output files: every
// line ends with CR LF. The console is flushed line by line, so a runtime error
// line written later appears after everything printed before it.
#pragma once

#include <string>
#include <string_view>

class LineWriter {
 public:
  // bestEffort flushes each line like eachLine but drops what cannot be
  // written: for standard error, whose loss must never end a run.
  enum class Flush { eachLine, whenFull, bestEffort };

  // Takes over the open descriptor fd; `name` names it in runtime error lines.
  LineWriter(int fd, Flush flush, std::string name);
  // Writes out what is still buffered (FlushQuietly), so a writer that goes
  // without Close, as one does when a runtime error unwinds past it, keeps
  // every line written to it. The descriptor is not closed.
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
  // Flushes and closes the descriptor; a failing close ends the run.
  void Close();
  // Best-effort flush for the runtime error path: no error is reported, and no
  // memory is allocated, so it is safe inside a signal handler.
  void FlushQuietly() noexcept;

 private:
  void Append(std::string_view text);

  int fd_;
  Flush flush_;
  std::string name_;
  char* buffer_;
  std::size_t used_ = 0;
};

// Creates (or replaces) the file `path` for writing. A failure ends the run
// with a runtime error naming the operating system's error number.
LineWriter CreateTextFile(const std::string& path);
