// The lines of the reading sets reduced alone.
#include "text/set_summary.h"

#include <gtest/gtest.h>

namespace {

// 0.0000275 mm of surface is a tenth of a wave of wavefront; 0.00001375 mm a
// twentieth.
TEST(SetSummaryTest, OneLinePerSetWithTheWavefrontInWaves) {
  const std::vector<std::string> lines =
      SetSummaryLines({{"pass 1", true, 1219.24L, -0.987L, 0.0000275L, 0.00001375L, 0.9734L},
                       {"90 deg", true, 1220.06L, -1.004L, 0.000055L, 0.0000055L, 0.8L},
                       {"pass 3", false}});
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], "");
  EXPECT_EQ(lines[1], "Each reading set reduced alone:");
  EXPECT_EQ(lines[2],
            "pass 1: focal length 1219.2 mm, conic -0.99, P-V 0.100 wave, RMS 0.050 wave, "
            "Strehl 0.973");
  EXPECT_EQ(lines[3],
            "90 deg: focal length 1220.1 mm, conic -1.00, P-V 0.200 wave, RMS 0.020 wave, "
            "Strehl 0.800");
  EXPECT_EQ(lines[4], "pass 3: does not reduce alone");
}

}  // namespace
