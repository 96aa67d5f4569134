// The mask's drawing is well-formed XML whatever the sheet's title holds.
#include "prepare/mask_svg.h"

#include <gtest/gtest.h>

#include <string>

#include "prepare/mask_design.h"

namespace {

TEST(MaskSvgTest, ATitleWithMarkupControlBytesAndLatin1StaysWellFormed) {
  MaskSheet s;
  s.mirror.outerRadius = 101.6L;
  s.mirror.roc = 2438.4L;
  s.mirror.sourceMode = SourceMode::moving;
  s.zones = 5;
  s.mirror.title = std::string("Caf\xE9 <8\"> & \x01 f/6");
  s.titleGiven = true;
  const std::string svg = MaskSvg(DesignMask(s, "m.toml"));
  // The lone \xE9 is not valid UTF-8 and comes out as U+FFFD (EF BF BD); \x01, which XML 1.0
  // cannot hold, becomes a space, hence three in a row before f/6.
  EXPECT_NE(
      svg.find("<title>Caf\xEF\xBF\xBD &lt;8&quot;&gt; &amp;   f/6: Couder mask at actual size"),
      std::string::npos);
  for (char c : svg) {
    // Where char is signed, the bytes of U+FFFD are negative and would pass for control bytes
    // below 0x20.
    const auto byte = static_cast<unsigned char>(c);
    EXPECT_FALSE(byte < 0x20 && c != '\t' && c != '\n' && c != '\r') << int(byte);
  }
}

}  // namespace
