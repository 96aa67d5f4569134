// The warnings after a run whose readings or results no telescope mirror
// gives: readings from a micrometer's zero or in inches, a scale that runs
// the wrong way; and the silence over well-made mirrors of every size, read
// by every test, and over every bundled example.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/exact_mirror.h"
#include "support/run_program.h"

namespace {

// Each warning, by words that only it holds.
const std::string kNotADistance = "cannot be a distance from the mirror";
const std::string kShortFocus = "faster than any telescope mirror";
const std::string kNoConcaveMirror = "describe no concave mirror";
const std::string kReversedScale = "the scale of the readings may run the wrong way";
const std::string kManyWaves = "past one wave RMS";
// Told before the reduction, from the readings against a paraboloid's; it
// stands for the warnings of the results, which would say it again.
const std::string kReadingsReversed = "the scale runs the other way";
const std::vector<std::string> kEveryWarning = {kNotADistance,  kShortFocus, kNoConcaveMirror,
                                                kReversedScale, kManyWaves,  kReadingsReversed};

// A paraboloid of the given diameter and focal ratio, with an optional
// central hole of a quarter of the diameter; read at NineZones.
MirrorShape Paraboloid(ExtReal diameter, ExtReal focalRatio, bool hole = false) {
  MirrorShape m;
  m.outerRadius = diameter / 2.0L;
  m.innerRadius = hole ? diameter / 8.0L : 0.0L;
  m.vertexRadius = 2.0L * focalRatio * diameter;
  m.conicConstant = -1.0L;
  return m;
}

// Which warnings a run gave, each found once, in the order of kEveryWarning.
std::vector<std::string> WarningsOf(const ProgramRun& run) {
  std::vector<std::string> found;
  for (const std::string& w : kEveryWarning) {
    if (run.err.find(w) != std::string::npos) found.push_back(w);
  }
  return found;
}

ProgramRun RunFile(const ScratchDirectory& dir, const std::string& file) {
  dir.Write("mirror.txt", file);
  return RunProgram(ZonalBinary(), {"--batch", "mirror.txt"}, dir.path());
}

// --- Readings a newcomer gets wrong --------------------------------------------

struct SlipCase {
  const char* name;
  std::function<std::string()> file;
  std::vector<std::string> warnings;
};

void PrintTo(const SlipCase& c, std::ostream* os) { *os << c.name; }

class PlausibilityTest : public ::testing::TestWithParam<SlipCase> {};

TEST_P(PlausibilityTest, WarnsOnStandardErrorAndStillEndsWithZero) {
  ScratchDirectory dir;
  ProgramRun run = RunFile(dir, GetParam().file());
  EXPECT_EQ(run.exitStatus, 0) << run.out << run.err;
  EXPECT_EQ(WarningsOf(run), GetParam().warnings) << run.err;
  // Every line of standard error is one of the warnings.
  std::size_t lines = 0;
  for (std::size_t at = run.err.find("\r\n"); at != std::string::npos;
       at = run.err.find("\r\n", at + 2)) {
    ++lines;
  }
  EXPECT_EQ(lines, GetParam().warnings.size()) << run.err;
  // The summary is printed twice, to its end, as after any complete run.
  const std::string lastLine = "Plot file:  MIRROR.GGP.\r\n";
  EXPECT_EQ(run.out.substr(run.out.size() - lastLine.size()), lastLine);
}

const MirrorShape k8InchF6 = Paraboloid(203.2L, 6.0L);

std::string Exact(const MirrorShape& m, TestKind kind, ExtReal source = 0.0L) {
  return MeasurementFileText(m, kind, source, "exact", NineZones(m));
}

INSTANTIATE_TEST_SUITE_P(
    Slips, PlausibilityTest,
    ::testing::Values(
        // Micrometer readings from its own zero, near 0 or at mid travel.
        SlipCase{"FromTheMicrometerZero",
                 [] {
                   return MapAxialReadings(Exact(k8InchF6, TestKind::foucault),
                                           [](ExtReal x) { return x - 2438.4L; });
                 },
                 {kNotADistance, kNoConcaveMirror, kManyWaves}},
        SlipCase{"FromTheMicrometerZeroAtMidTravel",
                 [] {
                   return MapAxialReadings(Exact(k8InchF6, TestKind::poorMan),
                                           [](ExtReal x) { return x - 2438.4L + 12.5L; });
                 },
                 {kNotADistance, kShortFocus, kManyWaves}},
        SlipCase{"FromAZeroBeyondTheReadings",
                 [] {
                   return MapAxialReadings(Exact(k8InchF6, TestKind::foucault),
                                           [](ExtReal x) { return x - 2450.0L; });
                 },
                 {kNotADistance, kManyWaves}},
        // Readings in inches beside a diameter in mm, slow and fast.
        SlipCase{"InInches",
                 [] {
                   return MapAxialReadings(Exact(k8InchF6, TestKind::foucault),
                                           [](ExtReal x) { return x / 25.4L; });
                 },
                 {kNotADistance, kShortFocus, kManyWaves}},
        SlipCase{"InInchesOfAnF15Mirror",
                 [] {
                   return MapAxialReadings(Exact(Paraboloid(150.0L, 15.0L), TestKind::caustic),
                                           [](ExtReal x) { return x / 25.4L; });
                 },
                 {kShortFocus, kManyWaves}},
        // A scale that grows towards the mirror, read from the tape-measured
        // radius of curvature: an f/6 paraboloid turns oblate.
        SlipCase{"ScaleRunningTheWrongWay",
                 [] {
                   const ExtReal R = k8InchF6.vertexRadius;
                   return MapAxialReadings(Exact(k8InchF6, TestKind::foucault),
                                           [R](ExtReal x) { return 2.0L * R - x; });
                 },
                 {kReadingsReversed}},
        SlipCase{"ScaleRunningTheWrongWayPoorMan",
                 [] {
                   const MirrorShape m = Paraboloid(250.0L, 5.0L);
                   const ExtReal R = m.vertexRadius;
                   return MapAxialReadings(Exact(m, TestKind::poorMan),
                                           [R](ExtReal x) { return 2.0L * R - x; });
                 },
                 {kReadingsReversed}},
        // Halfway to the paraboloid the reversed readings are far from its
        // readings either way, and the turned conic tells it after the
        // reduction.
        SlipCase{"ScaleRunningTheWrongWayHalfwayToTheParaboloid",
                 [] {
                   MirrorShape m = k8InchF6;
                   m.conicConstant = -0.5L;
                   const ExtReal R = m.vertexRadius;
                   return MapAxialReadings(Exact(m, TestKind::foucault),
                                           [R](ExtReal x) { return 2.0L * R - x; });
                 },
                 {kReversedScale}}),
    [](const ::testing::TestParamInfo<SlipCase>& p) { return std::string(p.param.name); });

TEST(PlausibilityLineTest, ReadingsThatCannotBeDistancesAreNamedByTheirLine) {
  ScratchDirectory dir;
  ProgramRun run = RunFile(dir,
                           "8 inch f/6\r\n203.2 50\r\nF\r\n0\r\nr x\r\n20 0.482\r\n45 0.815\r\n"
                           "70 1.405\r\n95 2.251\r\n");
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.err.substr(0, run.err.find("\r\n")),
            "mirror.txt:6: warning: axial reading 0.482 is less than the mirror diameter 203.2 "
            "mm, so it cannot be a distance from the mirror (a mirror slower than f/1 forms its "
            "focus more than a diameter away): were the readings taken from the micrometer's own "
            "zero, or in inches? Write each as its distance from the mirror surface in mm");
}

// --- Mirrors that must pass in silence ------------------------------------------

struct GoodMirror {
  ExtReal diameter;
  ExtReal focalRatio;
  bool hole;
};

struct TestSetting {
  const char* name;
  TestKind kind;
  ExtReal sourceAtRadii;  // the fixed source at this many vertex radii, 0 for a moving one
};

// From a 2 inch f/8 to the largest mirror the program takes; the fastest are
// limited by the reduction itself, whose reading fits follow the readings of
// a paraboloid piecewise linearly: read at nine zones, a perfect 2000 mm f/1.5
// stays under a wave RMS, a 5000 mm f/1 shows more than three.
const GoodMirror kGoodMirrors[] = {
    {50.0L, 8.0L, false}, {76.0L, 4.0L, false},   {114.0L, 8.0L, false},  {150.0L, 12.0L, false},
    {203.2L, 6.0L, true}, {254.0L, 4.5L, false},  {305.0L, 3.5L, true},   {406.0L, 4.0L, false},
    {600.0L, 3.0L, true}, {1000.0L, 2.5L, false}, {2000.0L, 1.5L, false}, {5000.0L, 3.0L, false}};

const TestSetting kSettings[] = {
    {"MovingFoucault", TestKind::foucault, 0.0L},  {"FixedFoucault", TestKind::foucault, 1.0L},
    {"MovingCaustic", TestKind::caustic, 0.0L},    {"FixedCaustic", TestKind::caustic, 1.0L},
    {"MovingPoorMan", TestKind::poorMan, 0.0L},    {"FixedPoorMan", TestKind::poorMan, 1.0L},
    {"FarFixedFoucault", TestKind::foucault, 3.0L}};

class WellMadeMirrorTest : public ::testing::TestWithParam<std::tuple<int, int>> {};

TEST_P(WellMadeMirrorTest, GetsNoWarning) {
  const GoodMirror& g = kGoodMirrors[std::get<0>(GetParam())];
  const TestSetting& t = kSettings[std::get<1>(GetParam())];
  const MirrorShape m = Paraboloid(g.diameter, g.focalRatio, g.hole);
  // Readings to the micrometer's micrometre, as a careful tester writes them.
  const std::string file = MeasurementFileText(m, t.kind, t.sourceAtRadii * m.vertexRadius,
                                               "well made", NineZones(m), 3);
  ScratchDirectory dir;
  ProgramRun run = RunFile(dir, file);
  EXPECT_EQ(run.exitStatus, 0) << run.out;
  EXPECT_EQ(run.err, "") << file;
}

INSTANTIATE_TEST_SUITE_P(SizesAndTests, WellMadeMirrorTest,
                         ::testing::Combine(::testing::Range(0, int(std::size(kGoodMirrors))),
                                            ::testing::Range(0, int(std::size(kSettings)))),
                         [](const ::testing::TestParamInfo<std::tuple<int, int>>& p) {
                           const GoodMirror& g = kGoodMirrors[std::get<0>(p.param)];
                           std::string name = std::to_string(int(g.diameter)) + "mm_f" +
                                              std::to_string(int(g.focalRatio * 10.0L)) +
                                              (g.hole ? "_hole_" : "_") +
                                              kSettings[std::get<1>(p.param)].name;
                           return name;
                         });

TEST(BundledExampleTest, EveryExampleRunsWithoutARemark) {
  int examples = 0;
  for (const auto& entry :
       std::filesystem::directory_iterator(std::filesystem::path(ZONAL_SOURCE_DIR) / "examples")) {
    if (entry.path().extension() != ".txt") continue;
    SCOPED_TRACE(entry.path().filename().string());
    ++examples;
    ScratchDirectory dir;
    ProgramRun run = RunFile(dir, ReadFileBytes(entry.path()));
    EXPECT_EQ(run.exitStatus, 0) << run.out;
    EXPECT_EQ(run.err, "");
  }
  EXPECT_GE(examples, 8);
}

}  // namespace
