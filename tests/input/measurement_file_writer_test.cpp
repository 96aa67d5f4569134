// The classic file written from a measurement: shortest exact numbers, and the
// classic reader giving back every bit of the input group.
#include "input/measurement_file_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "input/measurement_reader.h"
#include "input/token_reader.h"
#include "support/run_program.h"

namespace {

// The == operator takes 0.0 and -0.0 for equal, so the sign bit is compared as well. A NaN would
// never match, not even itself.
bool SameBits(ExtReal a, ExtReal b) { return a == b && std::signbit(a) == std::signbit(b); }

TEST(MeasurementFileWriterTest, WritesTheShortestTextThatReadsBack) {
  EXPECT_EQ(RoundTripText(2438.482L), "2438.482");
  EXPECT_EQ(RoundTripText(0.1L), "0.1");
  EXPECT_EQ(RoundTripText(0.0L), "0");
  // The minus sign has to survive in the text, or the round trip would turn -0.0 into +0.0, which
  // SameBits tells apart.
  EXPECT_EQ(RoundTripText(-0.0L), "-0");
  EXPECT_EQ(RoundTripText(-12.5L), "-12.5");
  EXPECT_EQ(RoundTripText(101.6L), "101.6");
  EXPECT_EQ(RoundTripText(1e-30L), "1e-30");
}

// Values with all 64 bits of the mantissa in use need up to 21 digits; each
// must come back bit for bit.
TEST(MeasurementFileWriterTest, EveryValueReadsBackBitForBit) {
  // These values have long binary fractions or extreme exponents. Near 2000 the spacing of a
  // 64-bit mantissa is 2^-53, about 1.1e-16, so subtracting 1e-15 still changes the value, which a
  // double could not show.
  const ExtReal values[] = {1.0L / 3.0L,           8.0L * 25.4L,        0.037L * 25.4L,
                            2438.482L * 1.000001L, -1.0L / 7.0L,        std::sqrt(2.0L) * 1e6L,
                            1e-300L / 3.0L,        4.0L * 25.4L * 0.5L, 2000.0L - 1e-15L};
  for (ExtReal x : values) {
    const std::string text = RoundTripText(x);
    ExtReal back = 0.0L;
    ASSERT_TRUE(ConvertReal(text, back)) << text;
    EXPECT_TRUE(SameBits(back, x)) << text;
    // The bound is 21 digits, a decimal point and a five-character exponent such as e-301: 21 + 1
    // + 5 = 27.
    EXPECT_LE(text.size(), 27u) << text;
  }
}

// Builds the input group that the round trip starts from. The mode follows from the distance, as
// it does in the reader: zero means a moving source, anything else a fixed one.
ReductionState Measurement(TestKind kind, ExtReal source) {
  ReductionState state;
  state.title = "8 inch f/6: two diameters, 1.5 in hole";
  state.testKind = kind;
  state.sourceDistance = source;
  state.sourceMode = source == 0.0L ? SourceMode::moving : SourceMode::fixed;
  state.outerRadius = 8.0L * 25.4L * 0.5L;
  state.innerRadius = 1.5L * 25.4L * 0.5L;
  state.zoneCount = 3;
  for (ExtReal r : {0.9L, 2.1L, 3.7L}) state.zoneRadius.push_back(r * 25.4L);
  for (ExtReal x : {96.0L, 96.013L, 96.052L}) state.capX.push_back(x * 25.4L / 3.0L);
  // The reader stores a lateral reading of zero for the tests other than caustic, so a nonzero
  // value here could not come back for them.
  for (ExtReal y : {-0.0001L, -0.0012L, -0.0071L}) {
    state.capY.push_back(kind == TestKind::caustic ? y * 25.4L : 0.0L);
  }
  return state;
}

// Sends the lines through a real file and the classic reader. The reader echoes the title and the
// test to standard output, so that output is captured and dropped. The directory is declared
// before the file and so outlives it.
ReductionState ReadBack(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  ScratchDirectory dir;
  std::unique_ptr<TextFileReader> file = TextFileReader::Open(dir.Write("m.txt", bytes).string());
  ReductionState state;
  ::testing::internal::CaptureStdout();
  ReadMeasurementFile(*file, state);
  ::testing::internal::GetCapturedStdout();
  return state;
}

class ClassicFileTest : public ::testing::TestWithParam<std::pair<TestKind, ExtReal>> {};

TEST_P(ClassicFileTest, ClassicReaderGivesBackTheInputGroup) {
  const ReductionState written = Measurement(GetParam().first, GetParam().second);
  const std::vector<std::string> lines = MeasurementFileLines(written);
  const ReductionState read = ReadBack(lines);
  EXPECT_EQ(read.title, written.title);
  EXPECT_EQ(read.testKind, written.testKind);
  EXPECT_EQ(read.sourceMode, written.sourceMode);
  EXPECT_TRUE(SameBits(read.sourceDistance, written.sourceDistance));
  EXPECT_TRUE(SameBits(read.outerRadius, written.outerRadius));
  EXPECT_TRUE(SameBits(read.innerRadius, written.innerRadius));
  // This one is an ASSERT because the loop below indexes the arrays of read up to the written
  // count.
  ASSERT_EQ(read.zoneCount, written.zoneCount);
  for (int z = 1; z <= written.zoneCount; ++z) {
    EXPECT_TRUE(SameBits(read.zoneRadius[z], written.zoneRadius[z])) << "zone " << z;
    EXPECT_TRUE(SameBits(read.capX[z], written.capX[z])) << "zone " << z;
    EXPECT_TRUE(SameBits(read.capY[z], written.capY[z])) << "zone " << z;
  }
}

// Each test kind is paired with a moving and a fixed source.
INSTANTIATE_TEST_SUITE_P(TestsAndSources, ClassicFileTest,
                         ::testing::Values(std::pair{TestKind::foucault, 0.0L},
                                           std::pair{TestKind::foucault, 96.0L * 25.4L},
                                           std::pair{TestKind::caustic, 0.0L},
                                           std::pair{TestKind::caustic, 2438.4L / 3.0L},
                                           std::pair{TestKind::poorMan, 0.0L},
                                           std::pair{TestKind::poorMan, 2000.0L}));

TEST(MeasurementFileWriterTest, WritesTheClassicLines) {
  ReductionState state;
  state.title = "t";
  state.testKind = TestKind::caustic;
  state.sourceMode = SourceMode::moving;
  state.outerRadius = 101.6L;
  state.zoneCount = 2;
  for (ExtReal r : {20.0L, 45.5L}) state.zoneRadius.push_back(r);
  for (ExtReal x : {2438.482L, 2438.815L}) state.capX.push_back(x);
  for (ExtReal y : {-0.25L, -1.5L}) state.capY.push_back(y);
  EXPECT_EQ(MeasurementFileLines(state),
            (std::vector<std::string>{"t", "203.2 0", "Caustic", "0", "radius axial lateral",
                                      "20 2438.482 -0.25", "45.5 2438.815 -1.5"}));
}

}  // namespace
