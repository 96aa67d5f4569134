// The fifteen summary lines and their printing.
#include "text/summary.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <limits>
#include <string>

#include "support/console_capture.h"

namespace {

// The figures of a good 8-inch f/6 mirror: P-V 50 nm on the surface, RMS 10 nm,
// a conic fit that is a paraboloid.
ReductionState GoodMirrorState() {
  ReductionState state;
  // The array is indexed by line number. The first two lines belong to the caller;
  // BuildSummaryLines fills 3 to 15 and leaves these as they are.
  state.summaryLines[1] = "8 inch f/6 test";
  state.summaryLines[2] = "Moving-source Foucault";
  state.focalLength = 1219.2L;
  state.errorMax = 0.00003L;
  state.errorMin = -0.00002L;
  state.rmsDeviation = 0.00001L;
  state.conicR = 2438.4L;
  state.conicB = -1.0L;
  return state;
}

TEST(SummaryTest, LinesThreeToFifteenOfAGoodMirror) {
  ReductionState state = GoodMirrorState();
  BuildSummaryLines(state, 0.95L);
  const char* const expected[] = {
      "",
      "Focal length of best fit parabola = 1219.2 mm.",
      "",
      "\t     Surface   Wavefront",
      "\t          nm   (550 nm)    Goal",
      "",
      "\t P-V    50.0\t1/5.5\t   < 1/4",
      "\t RMS    10.0\t1/27.5\t   < 1/13.4",
      "Strehl ratio\t  -\t0.950\t   > 0.8",
      "",
      "Geometric conic fit:  R = 2438.4 mm, deformation b = -1.00",
      "",
      "Plot file:  MIRROR.GGP.",
  };
  for (int line = 3; line <= 15; ++line) {
    SCOPED_TRACE(line);
    EXPECT_EQ(state.summaryLines[line], expected[line - 3]);
  }
  EXPECT_EQ(state.summaryLines[1], "8 inch f/6 test");
  EXPECT_EQ(state.summaryLines[2], "Moving-source Foucault");
}

TEST(SummaryTest, PeakToValleyIsTheSpanOfTheErrorExtremes) {
  ReductionState state = GoodMirrorState();
  BuildSummaryLines(state, 0.95L);
  // Exact equality holds because both sides are the same subtraction of the same two values. The
  // span is written back into the state along with the lines.
  EXPECT_EQ(state.peakToValley, state.errorMax - state.errorMin);
}

struct ErrorLineCase {
  const char* why;
  // All three are surface errors in mm, while the lines show nm.
  ExtReal errorMax, errorMin, rms;
  const char* pvLine;
  const char* rmsLine;
};

TEST(SummaryTest, ErrorLinesKeepTheirFormForEveryMagnitude) {
  // The smallest positive value there is: dividing the wavelength by it would overflow, so it has
  // to be caught before the division.
  const ExtReal tiny = std::numeric_limits<ExtReal>::denorm_min();
  // The fraction is 275 over the surface error in nm: 275 / 110 = 2.5, 275 / 40 = 6.9, and 275 /
  // 123456 rounds to 0.0. The error is padded to eight characters, which 123456.0 fills exactly
  // and 2000000.0 exceeds by one.
  const ErrorLineCase cases[] = {
      {"a small error gives a large fraction written in full", 0.0000005L, -0.0000005L, 0.000001L,
       "\t P-V     1.0\t1/275.0\t   < 1/4", "\t RMS     1.0\t1/275.0\t   < 1/13.4"},
      {"six integer digits in nm fill the column without a blank", 0.123456L, 0.0L, 0.0123456L,
       "\t P-V123456.0\t1/0.0\t   < 1/4", "\t RMS 12345.6\t1/0.0\t   < 1/13.4"},
      {"a longer error pushes the rest of the line to the right", 1.5L, -0.5L, 0.5L,
       "\t P-V2000000.0\t1/0.0\t   < 1/4", "\t RMS500000.0\t1/0.0\t   < 1/13.4"},
      {"an error of exactly zero is no fraction of a wave", 0.0L, 0.0L, 0.0L,
       "\t P-V     0.0\t0\t   < 1/4", "\t RMS     0.0\t0\t   < 1/13.4"},
      {"an error on one side of zero: P-V is its largest magnitude", 0.0L, -0.00011L, 0.00004L,
       "\t P-V   110.0\t1/2.5\t   < 1/4", "\t RMS    40.0\t1/6.9\t   < 1/13.4"},
      {"an error too small for its fraction to exist is zero as well", tiny, 0.0L, tiny,
       "\t P-V     0.0\t0\t   < 1/4", "\t RMS     0.0\t0\t   < 1/13.4"},
  };
  for (const ErrorLineCase& c : cases) {
    SCOPED_TRACE(c.why);
    ReductionState state = GoodMirrorState();
    state.errorMax = c.errorMax;
    state.errorMin = c.errorMin;
    state.rmsDeviation = c.rms;
    // Flags stay set until cleared, so one left by earlier code would be blamed on this case.
    std::feclearexcept(FE_ALL_EXCEPT);
    BuildSummaryLines(state, 0.95L);
    // Correct text is not enough: a division by zero whose result was discarded afterwards would
    // still show here. Inexact and underflow are left out, as ordinary rounding and the tiny value
    // may raise them.
    EXPECT_EQ(std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW), 0);
    EXPECT_EQ(state.summaryLines[9], c.pvLine);
    EXPECT_EQ(state.summaryLines[10], c.rmsLine);
  }
}

TEST(SummaryTest, ConicDeformationKeepsItsSign) {
  ReductionState state = GoodMirrorState();
  // Two decimals leave only zeros, yet the minus sign stays, unlike in the zone table of the
  // report page.
  state.conicB = -0.004L;
  state.conicR = 2438.45L;
  BuildSummaryLines(state, 0.8L);
  EXPECT_EQ(state.summaryLines[13], "Geometric conic fit:  R = 2438.5 mm, deformation b = -0.00");
  EXPECT_EQ(state.summaryLines[11], "Strehl ratio\t  -\t0.800\t   > 0.8");
}

TEST(SummaryTest, LinesThreeToFifteenShowTheStrehlRatioOfThePupilIntegrals) {
  ReductionState state = GoodMirrorState();
  // A 4 mm mirror whose pupil integrals give a Strehl ratio of 0.72.
  state.outerRadius = 2.0L;
  state.innerRadius = 0.0L;
  // The squares add up to 1.44 + 1.44 = 2.88, and 2.88 / 4 for this pupil is 0.72.
  state.pupilCosSum = 1.2L;
  state.pupilSinSum = 1.2L;
  // Unlike BuildSummaryLines this takes no Strehl ratio; it works it out from the radii and pupil
  // sums, which must be set first.
  BuildSummary(state);
  // Both line numbers are inclusive, and the lines arrive with CR LF endings.
  std::string out = WithConsole("", [&] { PrintSummaryLines(state, 3, 15); });
  EXPECT_EQ(out,
            "\r\n"
            "Focal length of best fit parabola = 1219.2 mm.\r\n"
            "\r\n"
            "\t     Surface   Wavefront\r\n"
            "\t          nm   (550 nm)    Goal\r\n"
            "\r\n"
            "\t P-V    50.0\t1/5.5\t   < 1/4\r\n"
            "\t RMS    10.0\t1/27.5\t   < 1/13.4\r\n"
            "Strehl ratio\t  -\t0.720\t   > 0.8\r\n"
            "\r\n"
            "Geometric conic fit:  R = 2438.4 mm, deformation b = -1.00\r\n"
            "\r\n"
            "Plot file:  MIRROR.GGP.\r\n");
}

TEST(SummaryTest, PrintingTheWholeSummaryWritesAllFifteenLines) {
  ReductionState state = GoodMirrorState();
  BuildSummaryLines(state, 0.95L);
  std::string out = WithConsole("", [&] { PrintSummaryLines(state, 1, 15); });
  std::string expected = "8 inch f/6 test\r\nMoving-source Foucault\r\n";
  // The expected text comes from the state's own lines, so this test covers the printing and the
  // order, not the wording.
  for (int line = 3; line <= 15; ++line) expected += state.summaryLines[line] + "\r\n";
  EXPECT_EQ(out, expected);
}

}  // namespace
