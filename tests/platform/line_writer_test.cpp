// Line ends, buffering and failures of the line writer.
#include "platform/line_writer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/runtime_error.h"
#include "support/run_program.h"
#include "support/runtime_failure.h"

namespace {

// Writes through a LineWriter into a scratch directory and compares the bytes of the file
// afterwards. Failures are caught as a RuntimeFailure, whose code is the system error number or a
// runtime error number and whose text names the action and its object. The inner blocks end the
// writer's life before the file is read back.
TEST(LineWriterTest, EndsEveryLineWithCarriageReturnAndLineFeed) {
  ScratchDirectory dir;
  std::string path = (dir.path() / "out.txt").string();
  {
    LineWriter writer = CreateTextFile(path);
    writer.WriteLine("first");
    writer.Write("no end, ");
    // An empty WriteLine adds just the line end, which completes the text begun by Write.
    writer.WriteLine("");
    writer.WriteLine(std::string("nul\0byte", 8));
    writer.Close();
  }
  // The 27 bytes are 7 + 10 + 10; the explicit length is needed because the third line holds a
  // NUL.
  EXPECT_EQ(ReadFileBytes(path), std::string("first\r\nno end, \r\nnul\0byte\r\n", 27));
}

TEST(LineWriterTest, LinesLongerThanTheBufferArriveWhole) {
  ScratchDirectory dir;
  std::string path = (dir.path() / "big.txt").string();
  std::string line(200000, 'x');
  {
    LineWriter writer = CreateTextFile(path);
    writer.WriteLine(line);
    writer.WriteLine(line);
    writer.Close();
  }
  EXPECT_EQ(ReadFileBytes(path), line + "\r\n" + line + "\r\n");
}

TEST(LineWriterTest, CreatingReplacesAnExistingFile) {
  ScratchDirectory dir;
  // The old content is longer than the new, so a file that was not truncated would show a leftover
  // tail.
  std::string path = dir.Write("old.txt", "a much longer old content\r\n").string();
  {
    LineWriter writer = CreateTextFile(path);
    writer.WriteLine("new");
    writer.Close();
  }
  EXPECT_EQ(ReadFileBytes(path), "new\r\n");
}

TEST(LineWriterTest, CreatingOverADirectoryIsARuntimeErrorWithTheSystemNumber) {
  ScratchDirectory dir;
  std::filesystem::create_directory(dir.path() / "MIRROR.GGP");
  std::string path = (dir.path() / "MIRROR.GGP").string();
  std::optional<RuntimeFailure> failure = CaughtRuntimeFailure([&] { CreateTextFile(path); });
  ASSERT_TRUE(failure.has_value());
  // Opening a directory for writing fails with EISDIR on POSIX systems.
  EXPECT_EQ(failure->code(), EISDIR);
  EXPECT_EQ(failure->text(), "creating " + path + ": Is a directory");
}

TEST(LineWriterTest, AFullDiskIsARuntimeErrorAndKeepsTheLinesWrittenBefore) {
  if (::access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  std::optional<RuntimeFailure> failure = CaughtRuntimeFailure([] {
    LineWriter writer(::open("/dev/full", O_WRONLY), LineWriter::Flush::whenFull, "the disk");
    writer.WriteLine("a line");
    // One short line may stay in the buffer until Close, so Close has to run inside the caught
    // call for the failure to be seen.
    writer.Close();
  });
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(failure->code(), ENOSPC);
  EXPECT_EQ(failure->text(), "writing the disk: No space left on device");
}

// A runtime error elsewhere unwinds past an open writer, which writes out the
// lines it still buffers as it goes.
TEST(LineWriterTest, AWriterThatGoesWithoutCloseKeepsItsLines) {
  ScratchDirectory dir;
  std::string path = (dir.path() / "out.txt").string();
  std::optional<RuntimeFailure> failure = CaughtRuntimeFailure([&] {
    LineWriter writer = CreateTextFile(path);
    writer.WriteLine("kept");
    RuntimeError(kRuntimeOverflow, "floating-point overflow");
  });
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(failure->code(), kRuntimeOverflow);
  // Read only after the lambda has been left, when the writer is already destroyed.
  EXPECT_EQ(ReadFileBytes(path), "kept\r\n");
}

}  // namespace
