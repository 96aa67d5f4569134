// Whole runs with the picture options: the PNG files, the run otherwise as
// without them to the byte, the sheet's tester keys, and the usage errors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/run_program.h"

namespace {

// Runs start in a scratch directory, so an example sheet is named by a path built on the source
// directory, not by a bare file name.
std::string ExamplePath(const std::string& name) {
  return std::string(ZONAL_SOURCE_DIR) + "/examples/" + name;
}

// IHDR's type field sits at byte 12, after the 8-byte signature and a 4-byte length; width and
// height fill bytes 16 to 23, which puts bit depth at 24 and colour type at 25. The size test
// comes first because compare throws when its start lies past the end of a short string. The
// pixels are not looked at.
bool IsGreyPng(const std::string& bytes) {
  // The signature, then IHDR with bit depth 8 and colour type 0 (grey).
  return bytes.size() > 26 && bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0 &&
         bytes.compare(12, 4, "IHDR") == 0 && bytes[24] == 8 && bytes[25] == 0;
}

TEST(ImageRun, WritesEachKnifePositionTheRonchigramAndTheStarTestAndChangesNothingElse) {
  ScratchDirectory plain;
  // The same sheet without picture options gives the baseline for the output, the errors and
  // MIRROR.GGP below.
  const ProgramRun before =
      RunProgram(ZonalBinary(), {"--batch", ExamplePath("foucault-moving.txt")}, plain.path());
  ASSERT_EQ(before.exitStatus, 0) << before.out << before.err;
  ScratchDirectory dir;
  // The directory has to exist before the run: --images with a missing one is a usage error, as
  // the last test here shows.
  std::filesystem::create_directory(dir.path() / "pictures");
  const ProgramRun run = RunProgram(
      ZonalBinary(), {"--batch", "--images", "pictures", ExamplePath("foucault-moving.txt")},
      dir.path());
  ASSERT_EQ(run.exitStatus, 0) << run.out << run.err;
  EXPECT_EQ(run.out, before.out);
  EXPECT_EQ(run.err, before.err);
  EXPECT_EQ(dir.Read("MIRROR.GGP"), plain.Read("MIRROR.GGP"));
  // Nine zones: nine knife positions.
  for (const char* name : {"knife-01.png", "knife-09.png", "ronchi.png", "star-test.png"}) {
    EXPECT_TRUE(IsGreyPng(dir.Read(std::string("pictures/") + name))) << name;
  }
  // The first and last numbers are present above; a missing tenth shows that the count stops at
  // the zones.
  EXPECT_FALSE(dir.Exists("pictures/knife-10.png"));
}

// With a target conic the pictures come again with the target as the
// reference, under names of their own; the parabola's stay as they were.
TEST(ImageRun, ATargetConicAddsThePicturesAgainstIt) {
  ScratchDirectory plain;
  // Both runs use the same relative name, p, in separate directories, so their arguments differ
  // only in the target conic.
  std::filesystem::create_directory(plain.path() / "p");
  const ProgramRun parabola = RunProgram(
      ZonalBinary(), {"--batch", "--images", "p", ExamplePath("foucault-hyperboloid.txt")},
      plain.path());
  ASSERT_EQ(parabola.exitStatus, 0) << parabola.out << parabola.err;
  EXPECT_FALSE(plain.Exists("p/target-ronchi.png"));
  ScratchDirectory dir;
  std::filesystem::create_directory(dir.path() / "p");
  const ProgramRun run = RunProgram(ZonalBinary(),
                                    {"--batch", "--images", "p", "--target-conic", "-1.2",
                                     ExamplePath("foucault-hyperboloid.txt")},
                                    dir.path());
  ASSERT_EQ(run.exitStatus, 0) << run.out << run.err;
  for (const char* name : {"knife-01.png", "ronchi.png", "star-test.png"}) {
    EXPECT_EQ(dir.Read(std::string("p/") + name), plain.Read(std::string("p/") + name)) << name;
    const std::string target = dir.Read(std::string("p/target-") + name);
    EXPECT_TRUE(IsGreyPng(target)) << name;
    // Being a grey PNG is not enough: a copy of the parabola's picture would pass that check too.
    EXPECT_NE(target, plain.Read(std::string("p/") + name)) << name;
  }
  EXPECT_TRUE(dir.Exists("p/target-knife-09.png"));
}

// The sheet has nine zones, but two --knife options, one with the K part and one without, must
// leave exactly two knife pictures.
TEST(ImageRun, KnifePositionsGivenReplaceTheZones) {
  ScratchDirectory dir;
  std::filesystem::create_directory(dir.path() / "p");
  const ProgramRun run =
      RunProgram(ZonalBinary(),
                 {"--batch", "--images", "p", "--knife", "2001.5", "--knife", "2002,0.05",
                  "--ronchi", "150,-6", "--clear-centre", "--defocus", "6", "--wave-optics",
                  ExamplePath("foucault-moving.txt")},
                 dir.path());
  ASSERT_EQ(run.exitStatus, 0) << run.out << run.err;
  EXPECT_TRUE(IsGreyPng(dir.Read("p/knife-02.png")));
  EXPECT_FALSE(dir.Exists("p/knife-03.png"));
}

// The sheet's keys reach the pictures: the report's caption names them.
TEST(ImageRun, SheetKeysDescribeTheTestersStand) {
  ScratchDirectory dir;
  // The readings follow 2000 + r^2/4000, the moving-source rule for a paraboloid of radius 2000: r
  // = 30 gives 2000.225 and r = 90 gives 2002.025.
  const std::string sheet =
      "title = \"keys\"\ndiameter = 200\ntest = \"foucault\"\nsource = \"moving\"\n"
      "radii = [30, 50, 70, 90]\nslit_width = 0.08\nknife_side = \"right\"\ngrating_lpi = 133\n"
      "[[set]]\naxial = [2000.225, 2000.625, 2001.225, 2002.025]\n";
  dir.Write("m.toml", sheet);
  const ProgramRun run =
      RunProgram(ZonalBinary(), {"--batch", "--report", "r.html", "m.toml"}, dir.path());
  ASSERT_EQ(run.exitStatus, 0) << run.out << run.err;
  const std::string html = dir.Read("r.html");
  EXPECT_NE(html.find("coming in from the right; slit 0.080 mm"), std::string::npos);
  EXPECT_NE(html.find("133 lines per inch"), std::string::npos);
  // These characters are the PNG signature in base64, so the picture is embedded in the page
  // itself.
  EXPECT_NE(html.find("data:image/png;base64,iVBORw0KGgo"), std::string::npos);
}

TEST(ImageRun, BadValuesAreUsageErrors) {
  struct Case {
    std::vector<std::string> arguments;
    std::string message;
  };
  // 1e300 fits a double and is still refused, so --knife has a range as well as a syntax; 1e999
  // overflows a double.
  const std::vector<Case> cases = {
      {{"--knife", "far"}, "--knife 'far': not L or L,K"},
      {{"--knife", "2000,"}, "--knife '2000,': not L or L,K"},
      {{"--knife", "1e300"}, "--knife '1e300': not L or L,K"},
      {{"--ronchi", "100,5000"}, "--ronchi '100,5000': not LPI or LPI,OFFSET"},
      {{"--ronchi", "0"}, "--ronchi '0': not LPI or LPI,OFFSET"},
      {{"--ronchi", "100,x"}, "--ronchi '100,x': not LPI or LPI,OFFSET"},
      {{"--defocus", "1e999"}, "--defocus '1e999': not a number of waves from -50 to 50"},
      {{"--images", "no-such-dir"}, "--images 'no-such-dir': not a directory; create it first"},
  };
  for (const Case& c : cases) {
    // A fresh directory for each case keeps files of an earlier one from affecting the MIRROR.GGP
    // check, and ensures no-such-dir does not exist.
    ScratchDirectory dir;
    std::vector<std::string> arguments = c.arguments;
    arguments.push_back(ExamplePath("foucault-moving.txt"));
    const ProgramRun run = RunProgram(ZonalBinary(), arguments, dir.path());
    EXPECT_EQ(run.exitStatus, 2) << c.message;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    // A successful run of this sheet writes MIRROR.GGP, so its absence shows that the bad option
    // stopped the run before that output.
    EXPECT_FALSE(dir.Exists("MIRROR.GGP"));
  }
}

}  // namespace
