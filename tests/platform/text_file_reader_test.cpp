// The end of a text file: its physical end or the first Ctrl-Z.
#include "runtime/text_file_reader.h"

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
  auto reader = TextFileReader::Open(dir.Write("a.txt", std::string("ab\0c\x1a"
                                                                    "def",
                                                                    8))
                                         .string());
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

// A limit of 100 bytes against files around it: the bytes within the limit
// are handed out, and only asking for one past it fails.
TEST(TextFileReaderTest, AByteLimitIsReachedOnlyByAFileLongerThanIt) {
  constexpr std::size_t kLimit = 100;
  struct LimitCase {
    const char* name;
    std::string bytes;
    bool tooLong;
    std::string read;  // what is handed out before the end or the failure
  };
  const std::string hundred(kLimit, 'a');
  const LimitCase cases[] = {
      {"empty", "", false, ""},
      {"one byte short", hundred.substr(1), false, hundred.substr(1)},
      {"exactly the limit", hundred, false, hundred},
      {"one byte past", hundred + "b", true, hundred},
      {"far past", hundred + std::string(1000000, 'c'), true, hundred},
      {"Ctrl-Z at the last byte within", hundred.substr(1) + "\x1a" + std::string(500, 'd'), false,
       hundred.substr(1)},
      {"Ctrl-Z just past", hundred + "\x1a", true, hundred},
  };
  for (const LimitCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDirectory dir;
    auto reader = TextFileReader::Open(dir.Write("m.txt", c.bytes).string(), kLimit);
    ASSERT_TRUE(reader);
    std::string read;
    bool tooLong = false;
    try {
      for (int b = reader->Take(); b != TextFileReader::kEnd; b = reader->Take()) read += char(b);
    } catch (const TextFileTooLong&) {
      tooLong = true;
    }
    EXPECT_EQ(tooLong, c.tooLong);
    EXPECT_EQ(read, c.read);
  }
}

// A device that never ends is read only up to the limit.
TEST(TextFileReaderTest, ADeviceThatNeverEndsStopsAtTheLimit) {
  auto reader = TextFileReader::Open("/dev/zero", 1 << 20);
  ASSERT_TRUE(reader);
  std::size_t count = 0;
  EXPECT_THROW(
      {
        while (reader->Take() != TextFileReader::kEnd) ++count;
      },
      TextFileTooLong);
  EXPECT_EQ(count, std::size_t(1) << 20);
}

}  // namespace
