// The plot file and the summary of a perfect mirror as the evaluation passes
// produce them: the writer behind the row sinks, end to end.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "driver/run_sequence.h"
#include "numerics/bessel.h"
#include "optics/optics_test_states.h"
#include "support/run_program.h"
#include "text/summary.h"

namespace {

// The lines of a CR LF text; fails on a line end of another kind.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find("\r\n", start);
    EXPECT_NE(end, std::string::npos) << "the text does not end with CR LF";
    if (end == std::string::npos) break;
    lines.push_back(text.substr(start, end - start));
    EXPECT_EQ(lines.back().find_first_of("\r\n"), std::string::npos) << lines.back();
    start = end + 2;
  }
  return lines;
}

std::vector<std::string> SplitFields(const std::string& line) {
  std::vector<std::string> fields;
  std::stringstream in(line);
  for (std::string field; std::getline(in, field, '\t');) fields.push_back(field);
  return fields;
}

class PlotFileRun : public testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(BuildBesselTables()); }
};

// A perfect 203.2 mm Foucault mirror without a hole (a = 101.6 mm, R = 2438.4
// mm): the plot file the run sequence writes for it.
TEST_F(PlotFileRun, APerfectMirrorGivesZeroErrorsAFullFarFieldAndAPerfectSummary) {
  ReductionState state = optics_test::MakeGridState(0.0L, 101.6L);
  optics_test::SetParabola(state, 1.0L / 4876.8L, 0.0L);
  state.title = "perfect 8 inch";
  state.testKind = TestKind::foucault;
  state.sourceMode = SourceMode::moving;
  optics_test::SetLinearReadingFit(state, 1, state.curvatureRadius, 0.0L, state.knotsX,
                                   state.coefX);
  optics_test::FillPerfectSurface(state);
  state.conicR = state.curvatureRadius;
  state.conicB = -1.0L;

  ScratchDirectory dir;
  std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  WorkerPool pool(3);
  EvaluateIntoPlotFile(state, pool);
  std::filesystem::current_path(previous);

  std::vector<std::string> lines = SplitLines(dir.Read("MIRROR.GGP"));
  ASSERT_EQ(lines.size(), 2U + 13U + 3U + (3U + 102U) + (3U + 99U));
  for (const std::string& line : lines) {
    EXPECT_FALSE(!line.empty() && line.back() == '\t') << "a line ends with a TAB: " << line;
  }
  EXPECT_EQ(lines[0], "$ perfect 8 inch");
  EXPECT_EQ(lines[1], "$ 1219.2 mm FL");

  // SURFACE: no row on the axis, so 102 rows from 1 mm to the edge.
  const std::size_t surface = 2 + 13 + 3;
  EXPECT_EQ(lines[surface], "SURFACE");
  EXPECT_EQ(lines[surface + 1], "Y\tX\tFIT_X\tFIT_Y\tP_CAP_X\tP_CAP_Y\tDEL_X");
  for (std::size_t i = 0; i < 102; ++i) {
    std::vector<std::string> fields = SplitFields(lines[surface + 2 + i]);
    SCOPED_TRACE(lines[surface + 2 + i]);
    ASSERT_EQ(fields.size(), 7U);
    EXPECT_EQ(fields[3], "0.00000");
    EXPECT_EQ(fields[5], "0.00000");
    EXPECT_EQ(fields[6], "0.000");
  }
  EXPECT_EQ(SplitFields(lines[surface + 2])[0], "1.00");
  EXPECT_EQ(SplitFields(lines[surface + 2 + 101])[0], "101.60");
  EXPECT_EQ(lines[surface + 2 + 102], "*EOF");

  // FF_DIFF: the centre row unpadded with the perfect Strehl ratio, then the
  // angles right-aligned in 6 characters.
  const std::size_t farField = surface + 3 + 102;
  EXPECT_EQ(lines[farField], "FF_DIFF");
  EXPECT_EQ(lines[farField + 1], "ANG\tAIRY\tPSF\tEER");
  EXPECT_EQ(lines[farField + 2], "0.000\t0.00000\t0.00000\t100.00000");
  for (std::size_t i = 1; i < 99; ++i) {
    std::vector<std::string> fields = SplitFields(lines[farField + 2 + i]);
    SCOPED_TRACE(lines[farField + 2 + i]);
    ASSERT_EQ(fields.size(), 4U);
    EXPECT_EQ(fields[0].size(), 6U);
  }
  // 178.2 v / (pi^2 a) seconds of arc at v = 0.2 and 19.6.
  EXPECT_EQ(SplitFields(lines[farField + 3])[0], " 0.036");
  EXPECT_EQ(SplitFields(lines[farField + 2 + 98])[0], " 3.483");
  EXPECT_EQ(lines.back(), "*EOF");

  BuildSummary(state);
  EXPECT_EQ(state.summaryLines[9], "\t P-V     0.0\t0\t   < 1/4");
  EXPECT_EQ(state.summaryLines[11], "Strehl ratio\t  -\t1.000\t   > 0.8");
}

}  // namespace
