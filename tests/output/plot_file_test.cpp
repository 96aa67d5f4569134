// The plot file, byte for byte, written into a scratch directory.
#include "text/plot_file.h"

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

// Makes a fresh scratch directory the current directory for the life of the
// object, since the plot file is always written where the program runs.
class InScratchDirectory {
 public:
  // The member initialisers run before this body, so previous_ holds the caller's directory before
  // the switch is made. Code in a test that uses relative paths must come after this object is
  // constructed.
  InScratchDirectory() : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir_.path());
  }
  // This body runs before the members are destroyed, so the process has already left the scratch
  // directory when dir_ goes.
  ~InScratchDirectory() { std::filesystem::current_path(previous_); }
  // A copy would restore the working directory a second time when it was destroyed, so the object
  // stays tied to one scope.
  InScratchDirectory(const InScratchDirectory&) = delete;
  InScratchDirectory& operator=(const InScratchDirectory&) = delete;
  const ScratchDirectory& dir() const { return dir_; }

 private:
  ScratchDirectory dir_;
  std::filesystem::path previous_;
};

// An 8-inch mirror of focal length 1219.2 mm measured at two Foucault zones,
// 0.5 mm and 1 mm behind the centre of curvature of the best-fit parabola.
ReductionState TwoZoneFoucaultState() {
  ReductionState state;
  state.title = "8 inch f/6 test";
  state.focalLength = 1219.2L;
  state.curvatureRadius = 2438.4L;
  state.zoneCount = 2;
  // The arrays are indexed from 1 to zoneCount. capY gets no values here, and the expected OBS
  // rows count on it reading as zero.
  state.zoneRadius.assign(2);
  state.capX.assign(2);
  state.capY.assign(2);
  state.zoneRadius[1] = 25.4L;
  // The reading is absolute, while the file holds it less curvatureRadius: 2438.9 - 2438.4 gives
  // the 0.50000 of the first OBS row.
  state.capX[1] = 2438.9L;
  state.zoneRadius[2] = 50.8L;
  state.capX[2] = 2439.4L;
  return state;
}

// The numbers are right-aligned in two characters and run on across the sections: 1 to 3 are the
// OBS columns, 1 and 4 to 9 the SURFACE columns, 10 to 13 those of FF_DIFF.
const char kExpectedHeader[] =
    "$ 8 inch f/6 test\r\n"
    "$ 1219.2 mm FL\r\n"
    "+ 1 Zone radius, mm\r\n"
    "+ 2 CAP_X reading - R, mm\r\n"
    "+ 3 CAP_Y reading, mm\r\n"
    "+ 4 Surface x, mm\r\n"
    "+ 5 CAP_X fit - R, mm\r\n"
    "+ 6 CAP_Y fit, mm\r\n"
    "+ 7 Parabola CAP_X - R, mm\r\n"
    "+ 8 Parabola CAP_Y, mm\r\n"
    "+ 9 Surface error, nm\r\n"
    "+10 Far-field angle, \"\r\n"
    "+11 Airy brightness, -magnitude\r\n"
    "+12 Pattern brightness, -magnitude\r\n"
    "+13 Encircled energy ratio, %\r\n";

const char kExpectedObs[] =
    "OBS\r\n"
    "Y\tCAP_X\tCAP_Y\r\n"
    "25.40\t0.50000\t0.00000\r\n"
    "50.80\t1.00000\t0.00000\r\n"
    "*EOF\r\n";

TEST(PlotFileTest, AWholeRunWritesEverySectionInOrder) {
  InScratchDirectory here;
  ReductionState state = TwoZoneFoucaultState();
  {
    PlotFile plot = OpenPlotFile();
    plot.WritePlotHeader(state);
    plot.WriteObsSection(state);
    plot.BeginSurfaceSection();
    plot.WriteSurfaceRow({1.0L, 0.000205L, -0.00123L, 0.0L, 0.0004L, 0.0L, 12.3456L});
    // These values probe the rounding: 2.1166785 becomes 2.116679 at six decimals, 12.499996
    // carries up to 12.50000 at five, and -0.000001 keeps its sign as -0.00000.
    plot.WriteSurfaceRow({101.6L, 2.1166785L, 12.5L, -0.5L, 12.499996L, -0.000001L, -3.2L});
    plot.EndSection();
    // The far field reaches the writer through its sink.
    FarFieldSink& sink = plot;
    sink.BeginFarFieldSection();
    // The final true marks the centre row, whose angle is written unpadded as "0.000". With false
    // the angle is right-aligned in six characters, so 0.036 gains a leading space and 12.345
    // fills the width exactly.
    sink.WriteFarFieldRow(0.0L, 0.0L, -0.0557123L, 98.725L, true);
    sink.WriteFarFieldRow(0.036L, -0.0043L, -0.0612L, 99.1L, false);
    sink.WriteFarFieldRow(12.3454L, -9.876543L, -10.1L, 100.0L, false);
    sink.EndSection();
    plot.ClosePlotFile();
  }
  EXPECT_EQ(here.dir().Read("MIRROR.GGP"),
            std::string(kExpectedHeader) + kExpectedObs +
                "SURFACE\r\n"
                "Y\tX\tFIT_X\tFIT_Y\tP_CAP_X\tP_CAP_Y\tDEL_X\r\n"
                "1.00\t0.000205\t-0.00123\t0.00000\t0.00040\t0.00000\t12.346\r\n"
                "101.60\t2.116679\t12.50000\t-0.50000\t12.50000\t-0.00000\t-3.200\r\n"
                "*EOF\r\n"
                "FF_DIFF\r\n"
                "ANG\tAIRY\tPSF\tEER\r\n"
                "0.000\t0.00000\t-0.05571\t98.72500\r\n"
                " 0.036\t-0.00430\t-0.06120\t99.10000\r\n"
                "12.345\t-9.87654\t-10.10000\t100.00000\r\n"
                "*EOF\r\n");
}

TEST(PlotFileTest, ACausticTestWritesItsLateralReadings) {
  InScratchDirectory here;
  ReductionState state = TwoZoneFoucaultState();
  state.testKind = TestKind::caustic;
  // Unlike CAP_X, the lateral reading is written as it stands, with no radius subtracted, and
  // rounded to five decimals: -0.0123456 gives -0.01235.
  state.capY[1] = -0.0123456L;
  state.capY[2] = 0.25L;
  {
    PlotFile plot = OpenPlotFile();
    plot.WriteObsSection(state);
    plot.ClosePlotFile();
  }
  EXPECT_EQ(here.dir().Read("MIRROR.GGP"),
            "OBS\r\n"
            "Y\tCAP_X\tCAP_Y\r\n"
            "25.40\t0.50000\t-0.01235\r\n"
            "50.80\t1.00000\t0.25000\r\n"
            "*EOF\r\n");
}

TEST(PlotFileTest, ALongTitleIsCutSoTheHeadingHoldsAtMost255Characters) {
  InScratchDirectory here;
  ReductionState state = TwoZoneFoucaultState();
  // The title has 257 characters. After the "$ " prefix 253 of them fit into 255, so the cut falls
  // just after the "b"; the differing last letters show an error of even one character.
  state.title = std::string(252, 'a') + "bcdef";
  {
    PlotFile plot = OpenPlotFile();
    plot.WritePlotHeader(state);
    plot.ClosePlotFile();
  }
  std::string file = here.dir().Read("MIRROR.GGP");
  std::string firstLine = file.substr(0, file.find("\r\n"));
  EXPECT_EQ(firstLine, "$ " + std::string(252, 'a') + "b");
  EXPECT_EQ(firstLine.size(), 255U);
}

TEST(PlotFileTest, AnExistingPlotFileIsReplaced) {
  InScratchDirectory here;
  // The old content is far longer than the new, so any of it left behind the new text would show
  // up in the comparison.
  here.dir().Write("MIRROR.GGP", std::string(10000, 'x'));
  {
    PlotFile plot = OpenPlotFile();
    plot.EndSection();
    plot.ClosePlotFile();
  }
  EXPECT_EQ(here.dir().Read("MIRROR.GGP"), "*EOF\r\n");
}

TEST(PlotFileTest, ADirectoryInItsPlaceIsARuntimeErrorWithTheSystemNumber) {
  InScratchDirectory here;
  std::filesystem::create_directory(here.dir().path() / "MIRROR.GGP");
  std::optional<RuntimeFailure> failure =
      CaughtRuntimeFailure([] { PlotFile plot = OpenPlotFile(); });
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(failure->code(), EISDIR);
  EXPECT_EQ(failure->text(), "creating MIRROR.GGP: Is a directory");
}

// A run cut short by a runtime error after some sections leaves the earlier
// plot file whole, and no part of the new one anywhere.
TEST(PlotFileTest, ARuntimeErrorKeepsTheEarlierPlotFile) {
  // Both starting states matter: an earlier file must survive unchanged, and without one the
  // failed run must not create any.
  for (bool earlier : {true, false}) {
    SCOPED_TRACE(earlier ? "an earlier plot file" : "none before");
    InScratchDirectory here;
    if (earlier) here.dir().Write("MIRROR.GGP", "earlier run\r\n");
    ReductionState state = TwoZoneFoucaultState();
    std::optional<RuntimeFailure> failure = CaughtRuntimeFailure([&] {
      PlotFile plot = OpenPlotFile();
      plot.WritePlotHeader(state);
      plot.WriteObsSection(state);
      // The error is raised while plot is still open with two sections written, so ClosePlotFile
      // is never reached.
      RuntimeError(kRuntimeOverflow, "floating-point overflow");
    });
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->code(), kRuntimeOverflow);
    // Counting the directory's entries also catches a partial file left under some other name,
    // which reading MIRROR.GGP alone would miss.
    const auto entries = std::distance(std::filesystem::directory_iterator(here.dir().path()),
                                       std::filesystem::directory_iterator());
    if (earlier) {
      EXPECT_EQ(here.dir().Read("MIRROR.GGP"), "earlier run\r\n");
      EXPECT_EQ(entries, 1);
    } else {
      EXPECT_EQ(entries, 0);
    }
  }
}

// Here the scope ends normally, without an error. ClosePlotFile is what puts the new file in
// place, and destroying the object without it discards what was written.
TEST(PlotFileTest, APlotFileThatGoesUnclosedLeavesTheEarlierOne) {
  InScratchDirectory here;
  here.dir().Write("MIRROR.GGP", "earlier run\r\n");
  {
    PlotFile plot = OpenPlotFile();
    plot.WritePlotHeader(TwoZoneFoucaultState());
  }
  EXPECT_EQ(here.dir().Read("MIRROR.GGP"), "earlier run\r\n");
}

TEST(PlotFileTest, APlotFileCanBeWrittenAnywhere) {
  InScratchDirectory here;
  // The relative path resolves inside the scratch directory because here has already switched to
  // it.
  std::filesystem::create_directory("elsewhere");
  {
    PlotFile plot("elsewhere/run1.ggp");
    plot.EndSection();
    plot.ClosePlotFile();
  }
  EXPECT_EQ(here.dir().Read("elsewhere/run1.ggp"), "*EOF\r\n");
  // A path given to the constructor replaces the default name, so nothing may appear under
  // MIRROR.GGP as well.
  EXPECT_FALSE(here.dir().Exists("MIRROR.GGP"));
}

}  // namespace
