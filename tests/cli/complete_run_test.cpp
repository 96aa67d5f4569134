// Complete runs of the program: the console transcript with the summary shown
// twice, and the structure and figures of MIRROR.GGP.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <vector>

#include "support/exact_mirror.h"
#include "support/run_program.h"
#include "support/sanitizer_build.h"

namespace {

std::vector<std::string> SplitLines(const std::string& text, const std::string& end) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t at = text.find(end); at != std::string::npos; at = text.find(end, start)) {
    lines.push_back(text.substr(start, at - start));
    start = at + end.size();
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

std::vector<std::string> Fields(const std::string& row) { return SplitLines(row, "\t"); }

// The sections of a plot file by name, each the rows between its column-name
// line and its "*EOF".
struct PlotFileSections {
  std::vector<std::string> heading;  // the two "$ " lines and the 13 labels
  std::vector<std::string> obs, surface, farField;
  std::vector<std::string> obsNames, surfaceNames, farFieldNames;
};

PlotFileSections ParsePlotFile(const std::string& bytes) {
  // Every line ends with CR LF: no bare LF and nothing after the last line end.
  EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
  std::vector<std::string> lines = SplitLines(bytes, "\r\n");
  for (const std::string& line : lines) {
    EXPECT_EQ(line.find('\n'), std::string::npos);
    EXPECT_EQ(line.find('\r'), std::string::npos);
    if (!line.empty()) {
      EXPECT_NE(line.back(), '\t') << line;
    }
  }
  PlotFileSections file;
  std::size_t i = 0;
  for (; i < lines.size() && i < 15; ++i) file.heading.push_back(lines[i]);
  auto section = [&](const char* name, std::vector<std::string>& names,
                     std::vector<std::string>& rows) {
    EXPECT_LT(i + 1, lines.size());
    if (i + 1 >= lines.size()) return;
    EXPECT_EQ(lines[i], name);
    names = Fields(lines[i + 1]);
    for (i += 2; i < lines.size() && lines[i] != "*EOF"; ++i) rows.push_back(lines[i]);
    ++i;
  };
  section("OBS", file.obsNames, file.obs);
  section("SURFACE", file.surfaceNames, file.surface);
  section("FF_DIFF", file.farFieldNames, file.farField);
  EXPECT_EQ(i, lines.size()) << "text after the last section";
  return file;
}

struct ExampleCase {
  const char* file;
  int zones;
  const char* firstSurfaceY;
  int surfaceRows;
};

void PrintTo(const ExampleCase& c, std::ostream* os) { *os << c.file; }

class ExampleRunTest : public ::testing::TestWithParam<ExampleCase> {};

TEST_P(ExampleRunTest, PrintsTheSummaryTwiceAndWritesACompletePlotFile) {
  ScratchDirectory dir;
  std::string measurement =
      ReadFileBytes(std::filesystem::path(ZONAL_SOURCE_DIR) / "examples" / GetParam().file);
  dir.Write("m.txt", measurement);
  ProgramRun run = RunProgram(ZonalBinary(), {"m.txt"}, dir.path());
  ASSERT_EQ(run.exitStatus, 0) << run.out;
  EXPECT_EQ(run.err, "");

  // Before the prompt: the echo (an empty line, title, test) and lines 3..15;
  // after it (and whatever the picture says): lines 1..15.
  const std::string prompt = "\r\nHit <Enter> for mirror deviation plot> ";
  std::size_t at = run.out.find(prompt);
  ASSERT_NE(at, std::string::npos) << run.out;
  std::vector<std::string> first = SplitLines(run.out.substr(0, at + 2), "\r\n");
  ASSERT_EQ(first.size(), 17u);
  EXPECT_EQ(first[0], "");
  EXPECT_EQ(first[16], "") << "the empty line before the prompt";
  std::string title = measurement.substr(0, measurement.find('\r'));
  EXPECT_EQ(first[1], title);
  std::vector<std::string> summary(first.begin() + 1, first.end() - 1);
  // Without a display the picture is only saved, and the run says so.
  std::string afterPrompt = run.out.substr(at + prompt.size());
  std::string expectedEnd = "Deviation plot saved as MIRROR.PNG.\r\n";
  for (const std::string& line : summary) expectedEnd += line + "\r\n";
  EXPECT_EQ(afterPrompt, expectedEnd);
  EXPECT_EQ(dir.Read("MIRROR.PNG").substr(0, 8), "\x89PNG\r\n\x1a\n");
  EXPECT_EQ(summary[14], "Plot file:  MIRROR.GGP.");

  PlotFileSections plot = ParsePlotFile(dir.Read("MIRROR.GGP"));
  ASSERT_EQ(plot.heading.size(), 15u);
  EXPECT_EQ(plot.heading[0], "$ " + title);
  EXPECT_EQ(plot.heading[1].substr(0, 2), "$ ");
  EXPECT_EQ(plot.heading[1].substr(plot.heading[1].size() - 6), " mm FL");
  EXPECT_EQ(plot.heading[2], "+ 1 Zone radius, mm");
  EXPECT_EQ(plot.heading[14], "+13 Encircled energy ratio, %");
  EXPECT_EQ(plot.obsNames, (std::vector<std::string>{"Y", "CAP_X", "CAP_Y"}));
  EXPECT_EQ(plot.surfaceNames,
            (std::vector<std::string>{"Y", "X", "FIT_X", "FIT_Y", "P_CAP_X", "P_CAP_Y", "DEL_X"}));
  EXPECT_EQ(plot.farFieldNames, (std::vector<std::string>{"ANG", "AIRY", "PSF", "EER"}));
  EXPECT_EQ(int(plot.obs.size()), GetParam().zones);
  ASSERT_EQ(int(plot.surface.size()), GetParam().surfaceRows);
  EXPECT_EQ(Fields(plot.surface.front())[0], GetParam().firstSurfaceY);
  EXPECT_EQ(Fields(plot.surface.back())[0], "100.00");
  for (const std::string& row : plot.obs) EXPECT_EQ(Fields(row).size(), 3u) << row;
  for (const std::string& row : plot.surface) EXPECT_EQ(Fields(row).size(), 7u) << row;
  ASSERT_EQ(plot.farField.size(), 99u);
  EXPECT_EQ(Fields(plot.farField[0])[0], "0.000");
  EXPECT_EQ(Fields(plot.farField[0])[1], "0.00000");
  for (std::size_t k = 1; k < plot.farField.size(); ++k) {
    std::vector<std::string> f = Fields(plot.farField[k]);
    ASSERT_EQ(f.size(), 4u) << plot.farField[k];
    EXPECT_EQ(f[0].size(), 6u) << plot.farField[k];
  }
}

// The 200 mm examples end at radius 100; the 8 inch one at 101.6 with a hole.
INSTANTIATE_TEST_SUITE_P(Examples, ExampleRunTest,
                         ::testing::Values(ExampleCase{"foucault-moving.txt", 9, "1.00", 100},
                                           ExampleCase{"foucault-fixed.txt", 9, "1.00", 100},
                                           ExampleCase{"caustic-moving.txt", 9, "1.00", 100},
                                           ExampleCase{"caustic-fixed.txt", 9, "1.00", 100},
                                           ExampleCase{"poorman-moving.txt", 9, "1.00", 100},
                                           ExampleCase{"poorman-fixed.txt", 9, "1.00", 100},
                                           ExampleCase{"poorman-moving-hole.txt", 9, "25.00", 76}),
                         [](const ::testing::TestParamInfo<ExampleCase>& p) {
                           std::string name = p.param.file;
                           name = name.substr(0, name.find('.'));
                           for (char& c : name) c = c == '-' ? '_' : c;
                           return name;
                         });

ExtReal ToReal(const std::string& text) { return std::strtold(text.c_str(), nullptr); }

// A paraboloid read by the moving-source caustic test: the readings are linear
// in r² and r³, so the fits reproduce them exactly and only the 1 mm
// integration steps are left. That is far below a nanometre.
TEST(PerfectMirrorRunTest, AnExactParaboloidShowsNoErrorAndAPerfectPattern) {
  MirrorShape mirror;
  mirror.outerRadius = 100.0L;
  mirror.vertexRadius = 2000.0L;
  mirror.conicConstant = -1.0L;
  std::vector<ExtReal> zones;
  for (int i = 1; i <= 9; ++i) zones.push_back(10.0L * ExtReal(i) + 5.0L);
  ScratchDirectory dir;
  dir.Write("m.txt", MeasurementFileText(mirror, TestKind::caustic, 0.0L, "perfect", zones, 9));
  ProgramRun run = RunProgram(ZonalBinary(), {"m.txt"}, dir.path());
  ASSERT_EQ(run.exitStatus, 0) << run.out;
  EXPECT_NE(run.out.find("Focal length of best fit parabola = 1000.0 mm.\r\n"), std::string::npos);
  EXPECT_NE(run.out.find("Strehl ratio\t  -\t1.000\t   > 0.8\r\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("deformation b = -1.00\r\n"), std::string::npos) << run.out;

  // The moments behind the parabola come from the 1 mm Runge-Kutta steps, which
  // leave the fitted parabola a few hundredths of a nanometre off.
  const ExtReal kIntegrationErrorNm = 0.05L;
  PlotFileSections plot = ParsePlotFile(dir.Read("MIRROR.GGP"));
  for (const std::string& row : plot.surface) {
    EXPECT_LT(std::fabs(ToReal(Fields(row)[6])), kIntegrationErrorNm) << row;
  }
  ASSERT_EQ(plot.farField.size(), 99u);
  std::vector<std::string> centre = Fields(plot.farField[0]);
  EXPECT_TRUE(centre[2] == "0.00000" || centre[2] == "-0.00000") << plot.farField[0];
  EXPECT_EQ(centre[3], "100.00000");
  // Off the centre the measured pattern follows the perfect one: compare the
  // intensities behind the magnitudes, which the dark rings make tiny.
  const ExtReal kIntensityTolerance = 1e-4L;
  for (std::size_t k = 1; k < plot.farField.size(); ++k) {
    std::vector<std::string> f = Fields(plot.farField[k]);
    ExtReal airy = std::pow(10.0L, ToReal(f[1]) / 2.5L);
    ExtReal psf = std::pow(10.0L, ToReal(f[2]) / 2.5L);
    EXPECT_LT(std::fabs(psf - airy), kIntensityTolerance) << plot.farField[k];
    EXPECT_NEAR(double(ToReal(f[3])), 100.0, 0.01) << plot.farField[k];
  }
  // The angle of v = 0.2 and of v = 19.6 for a 100 mm radius.
  EXPECT_EQ(Fields(plot.farField[1])[0], " 0.036");
  EXPECT_EQ(Fields(plot.farField[98])[0], " 3.539");
}

TEST(CompleteRunThreads, AnAddressSpaceWithNoRoomForThreadsGivesTheSameRun) {
  // The far field's workers need a stack each (8 MB as a rule). Under 12 MB of
  // address space none can start (the program and its libraries take about 8
  // of them), under 24 MB a few: the run must not notice, to the byte, on a
  // 200 mm and on a 1000 mm mirror.
  if (kSanitizerBuild) GTEST_SKIP() << "the sanitizers reserve more address space than any limit";
  const std::filesystem::path root(ZONAL_SOURCE_DIR);
  for (const std::filesystem::path& file :
       {root / "examples" / "foucault-moving.txt", root / "bench" / "mirror-1000mm-48-zones.txt"}) {
    SCOPED_TRACE(file.filename().string());
    ScratchDirectory free;
    free.Write("m.txt", ReadFileBytes(file));
    const ProgramRun reference = RunProgram(ZonalBinary(), {"m.txt"}, free.path());
    ASSERT_EQ(reference.exitStatus, 0) << reference.out;
    for (unsigned long long megabytes : {12ull, 24ull}) {
      SCOPED_TRACE(testing::Message() << megabytes << " MB of address space");
      ScratchDirectory dir;
      dir.Write("m.txt", ReadFileBytes(file));
      RunLimits limits;
      limits.addressSpaceBytes = megabytes << 20;
      const ProgramRun run = RunProgram(ZonalBinary(), {"m.txt"}, dir.path(), "", {}, limits);
      EXPECT_EQ(run.exitStatus, 0);
      EXPECT_EQ(run.out, reference.out);
      EXPECT_EQ(run.err, reference.err);
      EXPECT_TRUE(dir.Read("MIRROR.GGP") == free.Read("MIRROR.GGP"));
      EXPECT_TRUE(dir.Read("MIRROR.PNG") == free.Read("MIRROR.PNG"));
    }
  }
}

}  // namespace
