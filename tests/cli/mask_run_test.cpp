// zonal --mask as a mirror maker runs it: the SVG read by xmllint, its circles
// against the edges of the sheet it writes and the equal-area rule, the page
// rendered by a browser at a known scale and its ruler and a zone circle
// measured in the pixels; and the sheet filled in and run.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/rgb_picture.h"
#include "support/run_program.h"

namespace {

constexpr const char* kXmllint = "/usr/bin/xmllint";
constexpr const char* kChromium = "/usr/bin/chromium";

// A 10 inch f/5 with a 60 mm hole: a mask of four A4 pages.
const std::string kTenInch =
    "title = \"10 inch f/5, 60 mm hole\"\ndiameter = 254\nhole = 60\ntest = \"foucault\"\n"
    "source = \"moving\"\nfocal_length = 1270\n";
// A 4.25 inch f/10 whose mask and strip fit one page.
const std::string kSmall =
    "title = \"small\"\nunits = \"in\"\ndiameter = 4.25\ntest = \"foucault\"\n"
    "source = \"fixed\"\nroc = 85\nzones = 3\nmicrometer_zero = 0.25\npaper = \"a4\"\n";

struct SvgCircle {
  std::string kind;
  double cx = 0.0;
  double cy = 0.0;
  double r = 0.0;
};

// The value of attribute `name` in the element text, "" when it has none.
std::string Attribute(const std::string& element, const std::string& name) {
  const std::string key = " " + name + "=\"";
  const std::size_t at = element.find(key);
  if (at == std::string::npos) return "";
  const std::size_t from = at + key.size();
  return element.substr(from, element.find('"', from) - from);
}

// Every <circle> of the document as xmllint finds it.
std::vector<SvgCircle> Circles(const std::filesystem::path& svg) {
  ScratchDirectory out;
  const ProgramRun run =
      RunProgram(kXmllint, {"--xpath", "//*[local-name()='circle']", svg.string()}, out.path());
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  std::vector<SvgCircle> circles;
  for (std::size_t at = run.out.find("<circle"); at != std::string::npos;
       at = run.out.find("<circle", at + 1)) {
    const std::string element = run.out.substr(at, run.out.find('>', at) - at);
    circles.push_back({Attribute(element, "class"), std::stod(Attribute(element, "cx")),
                       std::stod(Attribute(element, "cy")), std::stod(Attribute(element, "r"))});
  }
  return circles;
}

// The numbers of a list of numbers separated by commas and blanks.
std::vector<double> Numbers(const std::string& list) {
  std::vector<double> numbers;
  const char* p = list.c_str();
  while (*p != '\0') {
    char* end = nullptr;
    const double value = std::strtod(p, &end);
    if (end == p) {
      ++p;
      continue;
    }
    numbers.push_back(value);
    p = end;
  }
  return numbers;
}

// The numbers of the sheet's edges list.
std::vector<double> SheetEdges(const std::string& sheet) {
  const std::size_t at = sheet.find("\nedges = [");
  EXPECT_NE(at, std::string::npos);
  if (at == std::string::npos) return {};
  const std::size_t from = at + 10;
  return Numbers(sheet.substr(from, sheet.find(']', from) - from));
}

ProgramRun Mask(const ScratchDirectory& dir, const std::string& sheet) {
  dir.Write("mirror.toml", sheet);
  return RunProgram(ZonalBinary(), {"--mask", "mirror.toml"}, dir.path());
}

// Edges from the hole's radius by equal area, r_k^2 = r0^2 + k (a^2 - r0^2)/N,
// as written to 0.0001 mm; every circle of the SVG is one of them, the
// outline or the optical edge, to 1e-6 mm.
TEST(MaskRunTest, CirclesAreTheEqualAreaEdgesOfTheSheet) {
  ScratchDirectory dir;
  const ProgramRun run = Mask(dir, kTenInch);
  ASSERT_EQ(run.exitStatus, 0) << run.out << run.err;
  const std::string svg = dir.Read("mask.svg");
  EXPECT_NE(svg.find("width=\"210.0mm\" height=\"1188.0mm\" viewBox=\"0 0 210.0 1188.0\""),
            std::string::npos);
  const std::vector<double> edges = SheetEdges(dir.Read("sheet.toml"));
  ASSERT_EQ(edges.size(), 6u);
  for (std::size_t k = 0; k < edges.size(); ++k) {
    const double exact = std::sqrt(900.0 + double(k) * (127.0 * 127.0 - 900.0) / 5.0);
    EXPECT_NEAR(edges[k], exact, 0.00005 + 1e-9) << "edge " << k;
  }
  const std::vector<SvgCircle> circles = Circles(dir.path() / "mask.svg");
  ASSERT_EQ(circles.size(), 6u);  // the outline (the edge, no bevel) and five zone edges
  for (const SvgCircle& c : circles) {
    EXPECT_EQ(c.cx, circles[0].cx);
    EXPECT_EQ(c.cy, circles[0].cy);
    double nearest = 1e9;
    for (double e : edges) nearest = std::fmin(nearest, std::fabs(c.r - e));
    EXPECT_LE(nearest, 1e-6) << c.kind << " r " << c.r;
  }
  EXPECT_EQ(circles[0].kind, "outline");
  EXPECT_NEAR(circles[0].r, 127.0, 1e-6);
  // The hole's rim is the first edge: its radius, 30 mm, never its diameter.
  EXPECT_NEAR(edges.front(), 30.0, 1e-12);
}

TEST(MaskRunTest, BevelDrawsTheOutlineBeyondTheOpticalEdge) {
  ScratchDirectory dir;
  const ProgramRun run = Mask(dir, kTenInch + "bevel = 2.5\nopening = \"chord\"\n");
  ASSERT_EQ(run.exitStatus, 0) << run.out << run.err;
  const std::vector<SvgCircle> circles = Circles(dir.path() / "mask.svg");
  ASSERT_GE(circles.size(), 2u);
  EXPECT_EQ(circles[0].kind, "outline");
  EXPECT_NEAR(circles[0].r, 129.5, 1e-6);
  EXPECT_EQ(circles[1].kind, "optical-edge");
  EXPECT_NEAR(circles[1].r, 127.0, 1e-6);
}

// The centroid of the darkness of the dark pixels in [from, to) along a row
// (or a column), or -1 when there are none.
double DarkCentroid(const RgbPicture& p, bool alongRow, int fixed, int from, int to) {
  double sum = 0.0;
  double moment = 0.0;
  for (int i = std::max(from, 0); i < to; ++i) {
    const std::uint32_t c = alongRow ? p.At(i, fixed) : p.At(fixed, i);
    const double dark = 255.0 - double((c >> 16) & 0xff);
    if (dark < 40.0) continue;
    sum += dark;
    moment += dark * double(i);
  }
  return sum > 0.0 ? moment / sum : -1.0;
}

// Rendered by Chromium at 2 device pixels per CSS pixel (96 per inch), the
// page of the one-page mask shows its 100 mm ruler 100 mm long within half a
// pixel, and the mask's outline 4.25 in across and a zone edge within a pixel
// (two centroids each): the SVG's millimetres are the paper's.
TEST(MaskRunTest, RenderedPageMeasuresToScale) {
  if (!std::filesystem::exists(kChromium) && std::getenv("CI") == nullptr) {
    GTEST_SKIP() << "no Chromium";
  }
  ScratchDirectory dir;
  const ProgramRun run = Mask(dir, kSmall);
  ASSERT_EQ(run.exitStatus, 0) << run.out << run.err;
  const std::string svg = dir.Read("mask.svg");
  ASSERT_NE(svg.find("height=\"297.0mm\""), std::string::npos) << "not one page";
  const ProgramRun shot = RunProgram(
      kChromium,
      {"--headless", "--disable-gpu", "--no-sandbox", "--hide-scrollbars", "--no-first-run",
       "--user-data-dir=" + (dir.path() / "profile").string(), "--force-device-scale-factor=2",
       "--window-size=794,1123", "--screenshot=" + (dir.path() / "page.png").string(),
       (dir.path() / "mask.svg").string()},
      dir.path(), "", {}, {60000, 0, 0});
  ASSERT_EQ(shot.exitStatus, 0) << shot.err;
  const RgbPicture page = ReadPngPicture(dir.Read("page.png"));
  ASSERT_EQ(page.width, 1588);
  const double s = 2.0 * 96.0 / 25.4;  // device pixels per mm

  // The ruler: 7 mm above its baseline only its two end ticks reach. The page
  // holds it at the foot of the printable area, 18 mm into the band.
  const double baseline = 297.0 - 10.0 - 34.0 + 18.0;
  const int row = int(std::lround((baseline - 7.0) * s));
  const double left = DarkCentroid(page, true, row, 0, int(60.0 * s));
  const double right = DarkCentroid(page, true, row, int(60.0 * s), int(150.0 * s));
  ASSERT_GT(left, 0.0);
  ASSERT_GT(right, 0.0);
  RecordProperty("ruler_px", std::to_string(right - left) + " of " + std::to_string(100.0 * s));
  EXPECT_NEAR(right - left, 100.0 * s, 0.5) << "ruler " << (right - left) / s << " mm";

  // The outline, where the column through the centre crosses it above and
  // below; the centre is where the SVG puts it, the size is the pixels'.
  const std::size_t translate = svg.find("translate(");
  ASSERT_NE(translate, std::string::npos);
  const std::vector<double> shift = Numbers(svg.substr(translate + 10, 40));
  ASSERT_GE(shift.size(), 2u);
  const double tx = shift[0];
  const double ty = shift[1];
  const std::vector<SvgCircle> circles = Circles(dir.path() / "mask.svg");
  ASSERT_FALSE(circles.empty());
  const double a = 4.25 * 25.4 * 0.5;
  const int column = int(std::lround((tx + circles[0].cx) * s));
  const double cy = (ty + circles[0].cy) * s;
  const double top =
      DarkCentroid(page, false, column, int(cy - (a + 1.5) * s), int(cy - (a - 1.5) * s));
  const double bottom =
      DarkCentroid(page, false, column, int(cy + (a - 1.5) * s), int(cy + (a + 1.5) * s));
  ASSERT_GT(top, 0.0);
  ASSERT_GT(bottom, 0.0);
  RecordProperty("outline_px", std::to_string(bottom - top) + " of " + std::to_string(2.0 * a * s));
  EXPECT_NEAR(bottom - top, 2.0 * a * s, 1.0) << "outline " << (bottom - top) / s << " mm";

  // The second of the three equal-area zone edges, a sqrt(2/3) from the centre.
  const double e = a * std::sqrt(2.0 / 3.0);
  const double above =
      DarkCentroid(page, false, column, int(cy - (e + 1.5) * s), int(cy - (e - 1.5) * s));
  const double below =
      DarkCentroid(page, false, column, int(cy + (e - 1.5) * s), int(cy + (e + 1.5) * s));
  ASSERT_GT(above, 0.0);
  ASSERT_GT(below, 0.0);
  RecordProperty("zone_edge_px",
                 std::to_string(below - above) + " of " + std::to_string(2.0 * e * s));
  EXPECT_NEAR(below - above, 2.0 * e * s, 1.0) << "zone edge " << (below - above) / s << " mm";
}

// The sheet written beside the mask, filled in with the readings its comments
// give, runs as any sheet: the mirror comes back a paraboloid.
TEST(MaskRunTest, FilledSheetRunsToAParaboloid) {
  ScratchDirectory dir;
  ASSERT_EQ(Mask(dir, kTenInch).exitStatus, 0);
  std::string sheet = dir.Read("sheet.toml");
  // The comment rows "#    1   30.0000 ..    62.8156   47.8154     0.0000": the
  // reading is the fifth number.
  std::vector<std::string> readings;
  for (std::size_t at = sheet.find("\n#"); at != std::string::npos;
       at = sheet.find("\n#", at + 1)) {
    const std::string line = sheet.substr(at + 2, sheet.find('\n', at + 1) - at - 2);
    if (line.find(" .. ") == std::string::npos) continue;
    const std::vector<double> numbers =
        Numbers(line.substr(0, line.find(" .. ")) + " " + line.substr(line.find(" .. ") + 4));
    ASSERT_EQ(numbers.size(), 5u) << line;
    readings.push_back(line.substr(line.find_last_of(' ') + 1));
  }
  ASSERT_EQ(readings.size(), 5u) << sheet;
  std::string list = "axial = [";
  for (std::size_t i = 0; i < readings.size(); ++i) list += (i > 0 ? ", " : "") + readings[i];
  sheet.replace(sheet.find("axial = []"), 10, list + "]");
  dir.Write("filled.toml", sheet);
  const ProgramRun run = RunProgram(ZonalBinary(), {"--batch", "filled.toml"}, dir.path());
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_NE(run.out.find("deformation b = -1.00"), std::string::npos) << run.out;
}

// Both files, or neither: a fault of the sheet writes nothing, and a sheet
// that an output would replace is refused before anything is written.
TEST(MaskRunTest, FaultsWriteNothing) {
  ScratchDirectory dir;
  ProgramRun run = Mask(dir, kTenInch + "[[set]]\naxial = [1, 2]\n");
  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_NE(run.err.find("mirror.toml:7: error: set: a mask is designed from a sheet without"),
            std::string::npos)
      << run.err;
  EXPECT_FALSE(dir.Exists("mask.svg"));
  EXPECT_FALSE(dir.Exists("sheet.toml"));

  dir.Write("sheet.toml", kTenInch);
  run = RunProgram(ZonalBinary(), {"--mask", "sheet.toml"}, dir.path());
  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_EQ(dir.Read("sheet.toml"), kTenInch);
  EXPECT_FALSE(dir.Exists("mask.svg"));

  std::filesystem::create_directory(dir.path() / "out");
  run = RunProgram(ZonalBinary(), {"--mask", "-o", "out", "sheet.toml"}, dir.path());
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_TRUE(dir.Exists("out/mask.svg"));
  EXPECT_TRUE(dir.Exists("out/sheet.toml"));

  run = RunProgram(ZonalBinary(), {"--mask", "mirror.txt"}, dir.path());
  EXPECT_EQ(run.exitStatus, 2);
}

}  // namespace
