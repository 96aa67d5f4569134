// Line ends, buffering and failures of the line writer.
#include "runtime/line_writer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <iterator>
#include <optional>
#include <string>

#include "runtime/runtime_error.h"
#include "support/run_program.h"
#include "support/runtime_failure.h"

namespace {

// Writes through LineWriter into scratch files and reads the bytes back, or catches the runtime
// error that a failed call raises. Two kinds of writer are covered, and they treat a missing Close
// in opposite ways: one from CreateTextFile drops its lines and leaves the target alone, while one
// built on an open descriptor writes its buffer out when it is destroyed.
TEST(LineWriterTest, EndsEveryLineWithCarriageReturnAndLineFeed) {
  ScratchDirectory dir;
  std::string path = (dir.path() / "out.txt").string();
  {
    LineWriter writer = CreateTextFile(path);
    writer.WriteLine("first");
    writer.Write("no end, ");
    writer.WriteLine("");
    // The length of 8 keeps the NUL and the four letters after it; a plain C string would stop at
    // "nul".
    writer.WriteLine(std::string("nul\0byte", 8));
    writer.Close();
  }
  // 27 is 7 bytes for the first line, 10 for the second, which Write and the empty WriteLine build
  // together, and 10 for the third.
  EXPECT_EQ(ReadFileBytes(path), std::string("first\r\nno end, \r\nnul\0byte\r\n", 27));
}

TEST(LineWriterTest, LinesLongerThanTheBufferArriveWhole) {
  ScratchDirectory dir;
  std::string path = (dir.path() / "big.txt").string();
  std::string line(200000, 'x');
  {
    LineWriter writer = CreateTextFile(path);
    writer.WriteLine(line);
    // A second long line shows that nothing of the first is lost, repeated or moved when the
    // buffer is passed.
    writer.WriteLine(line);
    writer.Close();
  }
  EXPECT_EQ(ReadFileBytes(path), line + "\r\n" + line + "\r\n");
}

TEST(LineWriterTest, CreatingReplacesAnExistingFile) {
  ScratchDirectory dir;
  // The old content is longer than the new, so a file overwritten without being cut would show its
  // old tail.
  std::string path = dir.Write("old.txt", "a much longer old content\r\n").string();
  {
    LineWriter writer = CreateTextFile(path);
    writer.WriteLine("new");
    writer.Close();
  }
  EXPECT_EQ(ReadFileBytes(path), "new\r\n");
}

// The lines reach the file only at Close: a writer that goes without it, or
// that a runtime error unwinds past, leaves the earlier file as it was and no
// temporary file.
TEST(LineWriterTest, AFileWriterThatIsNotClosedLeavesTheEarlierFile) {
  for (bool byRuntimeError : {false, true}) {
    SCOPED_TRACE(byRuntimeError ? "a runtime error unwinds past it" : "it goes unclosed");
    ScratchDirectory dir;
    std::string path = dir.Write("old.txt", "old\r\n").string();
    std::optional<RuntimeFailure> failure = CaughtRuntimeFailure([&] {
      LineWriter writer = CreateTextFile(path);
      writer.WriteLine(std::string(200000, 'x'));  // past the buffer: some of it is written
      // Checked while the writer is still open: even output too big for the buffer must not touch
      // the target yet.
      EXPECT_EQ(ReadFileBytes(path), "old\r\n");
      if (byRuntimeError) RuntimeError(kRuntimeOverflow, "floating-point overflow");
    });
    EXPECT_EQ(failure.has_value(), byRuntimeError);
    EXPECT_EQ(ReadFileBytes(path), "old\r\n");
    // Only old.txt may remain in the directory; a second entry would be a leftover temporary file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              1);
  }
}

TEST(LineWriterTest, CreatingOverADirectoryIsARuntimeErrorWithTheSystemNumber) {
  ScratchDirectory dir;
  std::filesystem::create_directory(dir.path() / "MIRROR.GGP");
  std::string path = (dir.path() / "MIRROR.GGP").string();
  // The writer is never written to or closed here, so the error has to come from the creation
  // itself and not from a later replacement of the target.
  std::optional<RuntimeFailure> failure = CaughtRuntimeFailure([&] { CreateTextFile(path); });
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(failure->code(), EISDIR);
  EXPECT_EQ(failure->text(), "creating " + path + ": Is a directory");
}

TEST(LineWriterTest, AFullDiskIsARuntimeErrorAndKeepsTheLinesWrittenBefore) {
  if (::access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  std::optional<RuntimeFailure> failure = CaughtRuntimeFailure([] {
    // /dev/full opens normally and fails on write with ENOSPC. With whenFull the short line can
    // wait in the buffer, so Close has to report the failure too.
    LineWriter writer(::open("/dev/full", O_WRONLY), LineWriter::Flush::whenFull, "the disk");
    writer.WriteLine("a line");
    writer.Close();
  });
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(failure->code(), ENOSPC);
  EXPECT_EQ(failure->text(), "writing the disk: No space left on device");
}

// A runtime error elsewhere unwinds past an open writer of a descriptor (the
// console's kind), which writes out the lines it still buffers as it goes.
TEST(LineWriterTest, AWriterThatGoesWithoutCloseKeepsItsLines) {
  ScratchDirectory dir;
  std::string path = (dir.path() / "out.txt").string();
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  std::optional<RuntimeFailure> failure = CaughtRuntimeFailure([&] {
    LineWriter writer(fd, LineWriter::Flush::whenFull, "out.txt");
    writer.WriteLine("kept");
    // Leaves the lambda by an exception, so the destructor of the writer is the only thing left to
    // write out "kept".
    RuntimeError(kRuntimeOverflow, "floating-point overflow");
  });
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(failure->code(), kRuntimeOverflow);
  EXPECT_EQ(ReadFileBytes(path), "kept\r\n");
  ::close(fd);
}

}  // namespace
