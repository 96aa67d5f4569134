// The sheet as a run's input: the paraboloid readings that place relative
// readings, against the exact ray geometry of a paraboloid; and the classic file
// of every bundled sheet, which the classic reader must read back to the bit.
#include "driver/sheet_input.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "input/measurement_reader.h"
#include "input/sheet_reader.h"
#include "support/exact_mirror.h"
#include "support/run_program.h"

namespace {

struct TestSetUp {
  const char* name;
  TestKind kind;
  ExtReal source;  // 0: moving
  ExtReal hole;    // radius
};

void PrintTo(const TestSetUp& c, std::ostream* os) { *os << c.name; }

class ParaboloidReadingsTest : public ::testing::TestWithParam<TestSetUp> {};

// The readings of a paraboloid of vertex radius roc through z = 0 at the inner
// radius, as the ray geometry of the test helper gives them for the conic
// K = -1: they agree to the rounding of some metres of path (1e-9 mm).
TEST_P(ParaboloidReadingsTest, AreTheExactReadingsOfTheParaboloid) {
  const TestSetUp& c = GetParam();
  MeasurementSheet sheet;
  sheet.testKind = c.kind;
  sheet.sourceMode = c.source == 0.0L ? SourceMode::moving : SourceMode::fixed;
  sheet.sourceDistance = c.source;
  sheet.roc = 2438.4L;
  sheet.outerRadius = 101.6L;
  sheet.innerRadius = c.hole;
  for (ExtReal r : {30.0L, 55.5L, 80.0L, 101.0L}) sheet.zoneRadius.push_back(r);
  const RealArray1 expected = ParaboloidAxialReadings(sheet);
  MirrorShape paraboloid;
  paraboloid.outerRadius = sheet.outerRadius;
  paraboloid.innerRadius = c.hole;
  paraboloid.vertexRadius = sheet.roc;
  paraboloid.conicConstant = -1.0L;
  for (int z = 1; z <= sheet.zoneCount(); ++z) {
    const ExtReal exact = ExactReadings(paraboloid, c.kind, c.source, sheet.zoneRadius[z]).capX;
    EXPECT_LE(std::fabs(expected[z] - exact), 1e-9L)
        << "zone " << double(sheet.zoneRadius[z]) << ": " << double(expected[z] - exact);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Tests, ParaboloidReadingsTest,
    ::testing::Values(TestSetUp{"MovingFoucault", TestKind::foucault, 0.0L, 0.0L},
                      TestSetUp{"FixedFoucaultWithHole", TestKind::foucault, 2438.4L, 25.0L},
                      TestSetUp{"MovingCaustic", TestKind::caustic, 0.0L, 0.0L},
                      TestSetUp{"FixedCaustic", TestKind::caustic, 2400.0L, 0.0L},
                      TestSetUp{"MovingPoorMan", TestKind::poorMan, 0.0L, 25.0L},
                      TestSetUp{"FixedPoorMan", TestKind::poorMan, 2438.4L, 0.0L}));

bool SameBits(ExtReal a, ExtReal b) { return a == b && std::signbit(a) == std::signbit(b); }

// Every bundled sheet: its classic file, read by the classic reader, gives the
// input group of the sheet's own run, bit for bit.
TEST(SheetInputTest, ClassicFileOfEveryBundledSheetReadsBackToTheBit) {
  const std::filesystem::path examples = std::filesystem::path(ZONAL_SOURCE_DIR) / "examples";
  int sheets = 0;
  for (const auto& entry : std::filesystem::directory_iterator(examples)) {
    if (entry.path().extension() != ".toml") continue;
    ++sheets;
    const std::string path = entry.path().string();
    ReductionState fromSheet;
    CombineSheetInput(path, fromSheet);
    std::string bytes;
    for (const std::string& line : ClassicFileOfSheet(path)) bytes += line + "\r\n";
    ScratchDirectory dir;
    std::unique_ptr<TextFileReader> file = TextFileReader::Open(dir.Write("m.txt", bytes).string());
    ReductionState fromClassic;
    ::testing::internal::CaptureStdout();
    ReadMeasurementFile(*file, fromClassic);
    ::testing::internal::GetCapturedStdout();
    SCOPED_TRACE(entry.path().filename().string());
    EXPECT_EQ(fromClassic.title, fromSheet.title);
    EXPECT_EQ(fromClassic.summaryLines[2], fromSheet.summaryLines[2]);
    EXPECT_TRUE(SameBits(fromClassic.outerRadius, fromSheet.outerRadius));
    EXPECT_TRUE(SameBits(fromClassic.innerRadius, fromSheet.innerRadius));
    EXPECT_TRUE(SameBits(fromClassic.sourceDistance, fromSheet.sourceDistance));
    ASSERT_EQ(fromClassic.zoneCount, fromSheet.zoneCount);
    for (int z = 1; z <= fromSheet.zoneCount; ++z) {
      EXPECT_TRUE(SameBits(fromClassic.zoneRadius[z], fromSheet.zoneRadius[z])) << z;
      EXPECT_TRUE(SameBits(fromClassic.capX[z], fromSheet.capX[z])) << z;
      EXPECT_TRUE(SameBits(fromClassic.capY[z], fromSheet.capY[z])) << z;
    }
  }
  EXPECT_GE(sheets, 7);
}

}  // namespace
