// The end of a text file: its physical end or the first Ctrl-Z.
#include "platform/text_file_reader.h"

#include <gtest/gtest.h>

#include "support/run_program.h"

namespace {

std::string ReadAll(TextFileReader& reader) {
  std::string bytes;
  for (int c = reader.Take(); c != TextFileReader::kEnd; c = reader.Take()) bytes += char(c);
  return bytes;
}

TEST(TextFileReaderTest, StopsAtCtrlZAndStaysAtTheEnd) {
  ScratchDirectory dir;
  auto reader = TextFileReader::Open(dir.Write("a.txt", std::string("ab\0c\x1a" "def", 8)).string());
  ASSERT_TRUE(reader);
  EXPECT_EQ(ReadAll(*reader), std::string("ab\0c", 4));
  EXPECT_TRUE(reader->AtEnd());
  EXPECT_EQ(reader->Take(), TextFileReader::kEnd);
}

TEST(TextFileReaderTest, ReadsAcrossItsBuffer) {
  ScratchDirectory dir;
  std::string bytes(200001, 'q');
  auto reader = TextFileReader::Open(dir.Write("big.txt", bytes).string());
  ASSERT_TRUE(reader);
  EXPECT_EQ(ReadAll(*reader), bytes);
}

TEST(TextFileReaderTest, AMissingFileOrADirectoryDoesNotOpen) {
  ScratchDirectory dir;
  EXPECT_FALSE(TextFileReader::Open((dir.path() / "missing").string()));
  EXPECT_FALSE(TextFileReader::Open(dir.path().string()));
}

}  // namespace
