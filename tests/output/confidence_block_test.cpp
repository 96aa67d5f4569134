// The confidence block as a person reads it: one screen, the table aligned,
// a unit on every figure, and the lines that depend on the case.
#include "text/confidence_block.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Builds a spread that is symmetric about the measured figure, which is also put in the second
// field, so both columns of the table show the same number. The 80 % limits come before the 95 %
// limits: 749.861 with 0.31 and 0.52 gives 749.551 .. 750.171 and 749.341 .. 750.381, the limits
// that the focal length row is checked for, rounded to two decimals.
FigureSpread Spread(ExtReal measured, ExtReal half80, ExtReal half95) {
  return {measured,          measured,          measured - half80,
          measured + half80, measured - half95, measured + half95};
}

// A 150 mm f/5 mirror read in 3 relative sets, its error far above the noise.
ConfidenceSummary Example() {
  ConfidenceSummary s;
  s.seed = 1;
  s.trials = 2000;
  s.axial = {false, true, 3, 7, 0.0442L, 12, false, 0.0442L, 0.0442L, 12};
  s.focalLength = Spread(749.861L, 0.31L, 0.52L);
  s.vertexRadius = Spread(1499.70L, 0.62L, 1.1L);
  s.conicConstant = Spread(-0.6972L, 0.026L, 0.041L);
  s.peakToValley = Spread(89.67e-6L, 6.2e-6L, 9.8e-6L);
  s.rms = Spread(26.55e-6L, 2.5e-6L, 3.9e-6L);
  s.strehl = Spread(0.6868L, 0.048L, 0.074L);
  s.contrastLoss02 = Spread(0.0512L, 0.004L, 0.0061L);
  s.contrastLoss05 = Spread(0.1234L, 0.011L, 0.017L);
  s.strehlAtLeast08 = 0.0125L;
  s.hasNoiseFloor = true;
  s.noiseFloorPeakToValley = 9.23e-6L;
  s.noiseFloorRms = 2.33e-6L;
  s.noiseReachesRms = 0.0L;
  return s;
}

// The longest case: lateral readings too, both with zone sigmas, a warning;
// in the second, every count and figure as long as it can be.
ConfidenceSummary Longest(bool extreme) {
  ConfidenceSummary s = Example();
  s.axial.perZone = true;
  s.failedTrials = 100;
  if (extreme) {
    s.seed = 18446744073709551615u;
    s.trials = 100000;
    s.failedTrials = 99999;
    s.axial = {false,     true, 99999,      99999,      9999.9999L,
               999999999, true, 9999.9999L, 9999.9999L, 99998};
    s.peakToValley = Spread(0.0999999L, 0.0L, 0.0L);
    s.rms = Spread(0.0999999L, 0.0L, 0.0L);
    s.focalLength = Spread(99999.99L, 0.0L, 0.0L);
    s.conicConstant = Spread(-999.999L, 0.0L, 0.0L);
    s.noiseFloorPeakToValley = 0.0999999L;
    s.noiseFloorRms = 0.0999999L;
    s.noiseReachesRms = 1.0L;
  }
  s.hasLateral = true;
  s.lateral = s.axial;
  return s;
}

TEST(ConfidenceBlock, FitsOneScreenWithTheTableAligned) {
  for (const bool extreme : {false, true}) {
    SCOPED_TRACE(extreme ? "extreme" : "longest");
    const std::vector<std::string> lines = ConfidenceBlockLines(Longest(extreme));
    EXPECT_LE(lines.size(), 24u);
    for (const std::string& line : lines) EXPECT_LE(line.size(), 79u) << line;
  }
  const std::vector<std::string> lines = ConfidenceBlockLines(Longest(false));
  std::size_t header = 0;
  while (header < lines.size() && lines[header].find("measured") == std::string::npos) ++header;
  ASSERT_LT(header + 8, lines.size());
  // The eight rows under the header end at the same column and put their
  // ".." at the same columns.
  const std::string& first = lines[header + 1];
  for (std::size_t i = header + 1; i <= header + 8; ++i) {
    EXPECT_EQ(lines[i].size(), first.size()) << lines[i];
    EXPECT_EQ(lines[i].find(" .. "), first.find(" .. ")) << lines[i];
    EXPECT_EQ(lines[i].rfind(" .. "), first.rfind(" .. ")) << lines[i];
  }
  EXPECT_EQ(lines[header].size(), first.size()) << "the header spans the columns";
  // The longest case has no room for the contrast rows; the usual one has them,
  // aligned with the rest.
  for (const std::string& line : lines) EXPECT_EQ(line.find("MTF loss"), std::string::npos);
  const std::vector<std::string> usual = ConfidenceBlockLines(Example());
  std::size_t top = 0;
  while (top < usual.size() && usual[top].find("measured") == std::string::npos) ++top;
  ASSERT_LT(top + 10, usual.size());
  EXPECT_EQ(usual[top + 10].find("MTF loss s=0.5, %"), 0u);
  for (std::size_t i = top + 1; i <= top + 10; ++i) {
    EXPECT_EQ(usual[i].size(), usual[top].size()) << usual[i];
    EXPECT_EQ(usual[i].rfind(" .. "), first.rfind(" .. ")) << usual[i];
  }
}

ConfidenceSummary WithQuoted(ConfidenceSummary s) {
  s.hasQuoted = true;
  s.quotedPeakToValley = Spread(80.12e-6L, 5.9e-6L, 9.1e-6L);
  s.quotedRms = Spread(25.01e-6L, 2.4e-6L, 3.7e-6L);
  s.quotedStrehl = Spread(0.7012L, 0.046L, 0.071L);
  s.quotedConicConstant = Spread(-0.7003L, 0.026L, 0.041L);
  return s;
}

// The four rows to quote come after the Strehl ratio when asked for, aligned
// with the table; in the longest cases they take the room of the blank line
// and then of the wavefront rows, and the block still fits one screen.
TEST(ConfidenceBlock, TheRowsToQuoteFitWithTheRest) {
  const std::vector<std::string> usual = ConfidenceBlockLines(WithQuoted(Example()), true);
  EXPECT_LE(usual.size(), 24u);
  std::size_t strehl = 0;
  while (strehl < usual.size() && usual[strehl].rfind("Strehl ratio", 0) != 0) ++strehl;
  ASSERT_LT(strehl + 4, usual.size());
  EXPECT_EQ(usual[strehl + 1],
            "P-V to quote, nm         80.1     80.1     74.2 ..    86.0     71.0 ..    89.2");
  EXPECT_EQ(usual[strehl + 2].rfind("RMS to quote, nm", 0), 0u);
  EXPECT_EQ(usual[strehl + 3].rfind("Strehl to quote", 0), 0u);
  EXPECT_EQ(usual[strehl + 4],
            "Conic K to quote       -0.700   -0.700   -0.726 ..  -0.674   -0.741 ..  -0.659");
  for (std::size_t i = strehl + 1; i <= strehl + 4; ++i) {
    EXPECT_EQ(usual[i].size(), usual[strehl].size()) << usual[i];
  }
  // Not asked for, or without figures to quote, the block is as before.
  EXPECT_EQ(ConfidenceBlockLines(WithQuoted(Example())), ConfidenceBlockLines(Example()));
  EXPECT_EQ(ConfidenceBlockLines(Example(), true), ConfidenceBlockLines(Example()));
  for (const bool extreme : {false, true}) {
    SCOPED_TRACE(extreme ? "extreme" : "longest");
    const std::vector<std::string> lines = ConfidenceBlockLines(WithQuoted(Longest(extreme)), true);
    EXPECT_LE(lines.size(), 24u);
    for (const std::string& line : lines) EXPECT_LE(line.size(), 79u) << line;
    int quotedRows = 0;
    for (const std::string& line : lines) quotedRows += line.find("to quote") != std::string::npos;
    // The extreme case has lost most trials and shows no table at all.
    EXPECT_EQ(quotedRows, extreme ? 0 : 4);
  }
}

TEST(ConfidenceBlock, ShowsEveryFigureWithItsUnit) {
  const std::vector<std::string> lines = ConfidenceBlockLines(Example());
  const std::vector<std::string> expected = {
      "",
      "How sure: 2000 trials on the scatter of the readings (seed 1, 0 failed)",
      "Axial readings: sigma 0.0442 mm, 12 degrees of freedom",
      "  pooled over 3 sets of relative readings at 7 zones",
  };
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(lines[i], expected[i]);
  const std::string all = [&] {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
  }();
  EXPECT_NE(
      all.find("Focal length, mm       749.86   749.86   749.55 ..  750.17   749.34 ..  750.38"),
      std::string::npos)
      << all;
  EXPECT_NE(
      all.find("P-V surface, nm          89.7     89.7     83.5 ..    95.9     79.9 ..    99.5"),
      std::string::npos)
      << all;
  // The contrast losses in percent, the last rows of the table.
  EXPECT_NE(
      all.find(
          "Strehl ratio            0.687    0.687    0.639 ..   0.735    0.613 ..   0.761\n"
          "MTF loss s=0.2, %        5.12     5.12     4.72 ..    5.52     4.51 ..    5.73\n"
          "MTF loss s=0.5, %       12.34    12.34    11.24 ..   13.44    10.64 ..   14.04\n\n"),
      std::string::npos)
      << all;
  // 89.67 nm of surface is 2 x 89.67 / 550 = 0.326 waves of wavefront.
  EXPECT_NE(all.find("P-V wavefront, waves    0.326"), std::string::npos) << all;
  EXPECT_NE(all.find("Probability of a Strehl ratio of 0.8 or more: 1.3 %"), std::string::npos);
  EXPECT_NE(all.find("Noise floor: P-V 9.2 nm, RMS 2.3 nm (this noise on a perfect parabola)\n"),
            std::string::npos)
      << all;
  EXPECT_NE(
      all.find("Stands out of the noise: a perfect mirror shows this RMS in 0.0 % of trials\n"),
      std::string::npos);
  EXPECT_EQ(all.find("Warning"), std::string::npos);
}

TEST(ConfidenceBlock, SaysWhatTheCaseNeeds) {
  ConfidenceSummary s = Example();
  s.noiseReachesRms = 0.34L;
  s.failedTrials = 21;
  s.axial = {true, false, 1, 7, 0.05L, 0, false, 0.05L, 0.05L, 0};
  std::string all;
  for (const std::string& line : ConfidenceBlockLines(s)) all += line + "\n";
  EXPECT_NE(
      all.find("Cannot be told from noise: a perfect mirror shows this RMS in 34.0 % of trials\n"),
      std::string::npos)
      << all;
  EXPECT_NE(all.find("Axial readings: sigma 0.0500 mm, the stated repeatability\n"
                     "  taken as known (normal deviates), for 1 set at 7 zones\n"),
            std::string::npos)
      << all;
  EXPECT_NE(all.find("Warning: 1.1 % of the trials failed; the intervals describe the rest.\n"),
            std::string::npos)
      << all;

  s.failedTrials = 20;  // exactly 1 %: no warning
  all.clear();
  for (const std::string& line : ConfidenceBlockLines(s)) all += line + "\n";
  EXPECT_EQ(all.find("Warning"), std::string::npos) << all;

  s.axial = {false, true, 5, 7, 0.04L, 24, true, 0.031L, 0.052L, 4};
  all.clear();
  for (const std::string& line : ConfidenceBlockLines(s)) all += line + "\n";
  EXPECT_NE(all.find("each zone with its own: 0.0310 .. 0.0520 mm, 4 degrees of freedom\n"),
            std::string::npos)
      << all;

  s.failedTrials = s.trials;
  const std::vector<std::string> failed = ConfidenceBlockLines(s);
  ASSERT_EQ(failed.size(), 3u);
  EXPECT_EQ(failed[2], "Every trial failed to reduce: no confidence statement.");
}

// With more than half of the trials failed, the rest are the readings that
// happen to reduce: no interval at all, only why.
TEST(ConfidenceBlock, MostTrialsFailedGiveNoIntervals) {
  ConfidenceSummary s = Example();
  s.trials = 2000;
  s.failedTrials = 1001;
  const std::vector<std::string> lines = ConfidenceBlockLines(s);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[2], "1001 of 2000 trials failed to reduce: no confidence statement.");
  EXPECT_EQ(NoStatementReason(s), "1001 of 2000 trials failed to reduce");
  s.failedTrials = 1000;  // half: the statement stands, with its warning
  std::string all;
  for (const std::string& line : ConfidenceBlockLines(s)) all += line + "\n";
  EXPECT_NE(all.find("80 % interval"), std::string::npos) << all;
  EXPECT_NE(all.find("Warning: 50.0 % of the trials failed"), std::string::npos) << all;
}

TEST(ConfidenceBlock, ALongSeedMovesToALineOfItsOwn) {
  ConfidenceSummary s = Example();
  // On one line this heading would take 94 characters.
  s.seed = 12345678901234567890u;
  s.trials = 100000;
  s.failedTrials = 250;
  const std::vector<std::string> lines = ConfidenceBlockLines(s);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[1], "How sure: 100000 trials on the scatter of the readings");
  EXPECT_EQ(lines[2], "  (seed 12345678901234567890, 250 failed)");
  // 79 characters stay one line, 80 do not.
  s.trials = 2000;
  s.failedTrials = 0;
  s.seed = 123456789;
  EXPECT_EQ(ConfidenceBlockLines(s)[1],
            "How sure: 2000 trials on the scatter of the readings (seed 123456789, 0 failed)");
  // One more digit than the seed before, which brings the line to 80 characters and moves the
  // bracket down.
  s.seed = 1234567890;
  EXPECT_EQ(ConfidenceBlockLines(s)[2], "  (seed 1234567890, 0 failed)");
}

}  // namespace
