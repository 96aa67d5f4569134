// Remarks about an input file in the form compilers use, one line each:
// "FILE:LINE: warning: text", "FILE:LINE: note: text", "FILE:LINE: error: text"
// ("FILE: ...: text" for the file as a whole), written to standard error.
#pragma once

#include <string>
#include <string_view>
#include <vector>

enum class Severity { note, warning, error };

// Where the remarks about one input file go. A reader is given one and reports
// as it reads: notes and warnings leave the run going on; an error is reported
// just before the message that ends the run, to say where and why.
class Diagnostics {
 public:
  // Remarks about `fileName` (as the user named it), written to standard error
  // as they come (ErrorWriteLine).
  explicit Diagnostics(std::string fileName);
  // Remarks kept, formatted, in `collected` instead (tests, callers that show
  // them elsewhere). A null `collected` drops them.
  Diagnostics(std::string fileName, std::vector<std::string>* collected);

  // Reports one remark. `line` counts from 1; 0 means the file as a whole.
  void Report(Severity severity, int line, std::string_view text);
  void Note(int line, std::string_view text) { Report(Severity::note, line, text); }
  void Warning(int line, std::string_view text) { Report(Severity::warning, line, text); }
  void Error(int line, std::string_view text) { Report(Severity::error, line, text); }

  const std::string& fileName() const { return fileName_; }

  // The remark as one line, without a line end. Control characters (a token
  // quoted from a damaged file may hold any byte) become \xNN, so the remark
  // stays one line and cannot drive the terminal.
  std::string Format(Severity severity, int line, std::string_view text) const;

 private:
  std::string fileName_;
  bool toStandardError_;
  std::vector<std::string>* collected_;
};

// A Diagnostics that drops every remark, for callers with no use for them.
Diagnostics DiscardedDiagnostics();
