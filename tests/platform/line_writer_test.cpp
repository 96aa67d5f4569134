// Line ends, buffering and failures of the line writer.
#include "platform/line_writer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <iterator>

#include "support/run_program.h"

namespace {

TEST(LineWriterTest, EndsEveryLineWithCarriageReturnAndLineFeed) {
  ScratchDirectory dir;
  std::string path = (dir.path() / "out.txt").string();
  {
    LineWriter writer = CreateTextFile(path);
    writer.WriteLine("first");
    writer.Write("no end, ");
    writer.WriteLine("");
    writer.WriteLine(std::string("nul\0byte", 8));
    writer.Close();
  }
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
  std::string path = dir.Write("old.txt", "a much longer old content\r\n").string();
  {
    LineWriter writer = CreateTextFile(path);
    writer.WriteLine("new");
    writer.Close();
  }
  EXPECT_EQ(ReadFileBytes(path), "new\r\n");
}

// The lines reach the file only at Close: a writer that goes without it
// leaves the earlier file as it was.
TEST(LineWriterTest, AFileWriterThatIsNotClosedLeavesTheEarlierFile) {
  ScratchDirectory dir;
  std::string path = dir.Write("old.txt", "old\r\n").string();
  {
    LineWriter writer = CreateTextFile(path);
    writer.WriteLine(std::string(200000, 'x'));  // past the buffer: some of it is written
    EXPECT_EQ(ReadFileBytes(path), "old\r\n");
  }
  EXPECT_EQ(ReadFileBytes(path), "old\r\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                          std::filesystem::directory_iterator()),
            1);
}

using LineWriterDeathTest = ::testing::Test;

TEST_F(LineWriterDeathTest, CreatingOverADirectoryIsARuntimeErrorWithTheSystemNumber) {
  ScratchDirectory dir;
  std::filesystem::create_directory(dir.path() / "MIRROR.GGP");
  std::string path = (dir.path() / "MIRROR.GGP").string();
  EXPECT_EXIT(
      {
        ::dup2(STDERR_FILENO, STDOUT_FILENO);
        CreateTextFile(path);
      },
      ::testing::ExitedWithCode(EISDIR), "Runtime error 21: creating .*MIRROR.GGP: ");
}

TEST_F(LineWriterDeathTest, AFullDiskIsARuntimeErrorAndKeepsTheLinesWrittenBefore) {
  if (::access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  EXPECT_EXIT(
      {
        ::dup2(STDERR_FILENO, STDOUT_FILENO);
        LineWriter writer(::open("/dev/full", O_WRONLY), LineWriter::Flush::whenFull, "the disk");
        writer.WriteLine("a line");
        writer.Close();
      },
      ::testing::ExitedWithCode(ENOSPC), "Runtime error 28: writing the disk: ");
}

}  // namespace
