// The form of the remark lines: file, line, severity, text, one line each.
#include "runtime/diagnostics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Feeds remarks of each severity to Diagnostics and compares the text that comes out, either
// collected in a vector, returned by Format or captured from standard error.
TEST(DiagnosticsTest, RemarksTakeTheFormCompilersUse) {
  std::vector<std::string> lines;
  Diagnostics diagnostics("m.txt", &lines);
  diagnostics.Warning(7, "a warning");
  diagnostics.Note(2, "a note");
  diagnostics.Error(12, "an error");
  diagnostics.Warning(0, "about the whole file");
  EXPECT_EQ(lines, (std::vector<std::string>{"m.txt:7: warning: a warning", "m.txt:2: note: a note",
                                             "m.txt:12: error: an error",
                                             "m.txt: warning: about the whole file"}));
}

TEST(DiagnosticsTest, ControlCharactersAreWrittenAsEscapesSoARemarkStaysOneLine) {
  Diagnostics diagnostics("a\nb.txt", nullptr);
  // The explicit length of 13 carries the text past its embedded NUL to the closing quote. The
  // line feed in the file name is escaped as well.
  EXPECT_EQ(diagnostics.Format(Severity::error, 3, std::string("\"2\x01\r\n\x1b[31m\x7f\0\"", 13)),
            "a\\x0Ab.txt:3: error: \"2\\x01\\x0D\\x0A\\x1B[31m\\x7F\\x00\"");
  // Bytes of UTF-8 text are kept.
  EXPECT_EQ(diagnostics.Format(Severity::note, 1, "\xC3\xA9"), "a\\x0Ab.txt:1: note: \xC3\xA9");
}

TEST(DiagnosticsTest, DiscardedRemarksGoNowhere) {
  Diagnostics diagnostics = DiscardedDiagnostics();
  ::testing::internal::CaptureStderr();
  // Capture is already running here, so a remark that fell through to standard error would be
  // seen.
  diagnostics.Warning(1, "lost");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

}  // namespace
