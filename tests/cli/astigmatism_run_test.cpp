// Whole-program runs of sheets read along diameters: the astigmatism block
// after the sets, in the console and the JSON, and the one line of readings
// that cannot show it.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/exact_mirror.h"
#include "support/run_program.h"

namespace {

// An 8" f/6 paraboloid with 0.25 wave (wavefront P-V) of astigmatism at 30°,
// read along three diameters from one zero to 5 decimals.
std::string AstigmaticSheet(bool sharedZero) {
  MirrorShape m;
  m.outerRadius = 101.6L;
  m.vertexRadius = 2438.4L;
  m.conicConstant = -1.0L;
  const ExtReal a = 0.25L * 0.00055L / (4.0L * m.outerRadius * m.outerRadius);
  const std::vector<ExtReal> zones = {20.0L, 35.0L, 50.0L, 62.0L, 74.0L, 86.0L, 96.0L};
  std::string text =
      "title = \"astigmatic\"\ndiameter = 203.2\ntest = \"foucault\"\nsource = \"moving\"\n"
      "radii = [20, 35, 50, 62, 74, 86, 96]\n";
  if (sharedZero) text += "shared_zero = true\n";
  for (const ExtReal angle : {0.0L, 60.0L, 120.0L}) {
    text += "[[set]]\nangle = " + TrimmedText(angle) + "\naxial = [";
    for (std::size_t i = 0; i < zones.size(); ++i) {
      text += (i ? ", " : "") + FixedText(AstigmaticKnifeReading(m, a, 30.0L, angle, zones[i]), 5);
    }
    text += "]\n";
  }
  return text;
}

TEST(AstigmatismRunTest, DiametersFromOneZeroShowTheMirrorsAstigmatism) {
  ScratchDirectory dir;
  dir.Write("a.toml", AstigmaticSheet(true));
  const ProgramRun run =
      RunProgram(ZonalBinary(), {"--batch", "--json", "a.json", "a.toml"}, dir.path());
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  const std::size_t block =
      run.out.find("Astigmatism from 3 diameters read from one zero (0, 60, 120 deg):");
  ASSERT_NE(block, std::string::npos) << run.out;
  // After the summary and the sets, before the figures to quote.
  EXPECT_GT(block, run.out.find("Each reading set reduced alone:"));
  EXPECT_NE(run.out.find("  0.250 wave P-V of wavefront (80 %: ", block), std::string::npos);
  EXPECT_NE(run.out.find("axis 30 deg", block), std::string::npos);
  const nlohmann::json doc = nlohmann::json::parse(dir.Read("a.json"));
  const nlohmann::json& astigmatism = doc.at("astigmatism");
  EXPECT_TRUE(astigmatism["inferred"].get<bool>());
  EXPECT_NEAR(astigmatism["pv_waves"].get<double>(), 0.25, 0.002);
  EXPECT_NEAR(astigmatism["axis_deg"].get<double>(), 30.0, 0.5);
  EXPECT_LE(astigmatism["interval"]["p2_5"].get<double>(), astigmatism["pv_waves"].get<double>());
}

TEST(AstigmatismRunTest, DiametersWithoutOneZeroSayInOneLineThatTheyCannotShowIt) {
  ScratchDirectory dir;
  dir.Write("a.toml", AstigmaticSheet(false));
  const ProgramRun run = RunProgram(ZonalBinary(), {"--batch", "a.toml"}, dir.path());
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_NE(run.out.find("\r\nAstigmatism cannot be inferred from these readings: the sets are not "
                         "said to share one micrometer zero"),
            std::string::npos)
      << run.out;
  EXPECT_EQ(run.out.find("wave P-V of wavefront"), std::string::npos);
}

}  // namespace
