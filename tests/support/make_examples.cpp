// Writes the bundled example measurement files: a 200 mm f/5 paraboloid with a
// 30 nm raised zone, measured by every test with a moving and a fixed source,
// and a hyperboloid with such a zone for a run against its target conic.
//   zonal_make_examples DIR           writes the files into DIR
//   zonal_make_examples --check DIR   exits 1 unless the files in DIR are current
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "support/exact_mirror.h"
#include "support/exact_sheet.h"

namespace {

struct Example {
  const char* fileName;
  const char* title;
  TestKind kind;
  ExtReal sourceDistance;
  bool withHole;
};

// The fixed source stands where a tester puts it, at the paraxial centre of
// curvature, which for most zones is not the point the test locates.
constexpr ExtReal kFixedSource = 2000.0L;

const Example kExamples[] = {
    {"foucault-moving.txt", "200 mm f/5 paraboloid, 30 nm zone at 60 mm: Foucault, moving source",
     TestKind::foucault, 0.0L, false},
    {"foucault-fixed.txt", "200 mm f/5 paraboloid, 30 nm zone at 60 mm: Foucault, fixed source",
     TestKind::foucault, kFixedSource, false},
    {"caustic-moving.txt", "200 mm f/5 paraboloid, 30 nm zone at 60 mm: caustic, moving source",
     TestKind::caustic, 0.0L, false},
    {"caustic-fixed.txt", "200 mm f/5 paraboloid, 30 nm zone at 60 mm: caustic, fixed source",
     TestKind::caustic, kFixedSource, false},
    {"poorman-moving.txt",
     "200 mm f/5 paraboloid, 30 nm zone at 60 mm: poor man's caustic, moving source",
     TestKind::poorMan, 0.0L, false},
    {"poorman-fixed.txt",
     "200 mm f/5 paraboloid, 30 nm zone at 60 mm: poor man's caustic, fixed source",
     TestKind::poorMan, kFixedSource, false},
    {"poorman-moving-hole.txt",
     "200 mm f/5 paraboloid, 50 mm hole, 30 nm zone at 60 mm: poor man's caustic, moving source",
     TestKind::poorMan, 0.0L, true},
};

// Zones about 10 mm apart, as a Couder mask would give, from near the centre
// (or the hole) to a few millimetres inside the edge.
std::vector<ExtReal> ExampleZones(bool withHole) {
  if (withHole) return {30.0L, 40.0L, 50.0L, 60.0L, 68.0L, 76.0L, 84.0L, 91.0L, 97.0L};
  return {15.0L, 28.0L, 40.0L, 50.0L, 60.0L, 70.0L, 79.0L, 87.0L, 94.0L};
}

// The sheets: every test kind and source mode on the same f/5 mirror, and an
// 8 inch f/6 read as mirror makers read it: inches, the micrometer's own zero,
// Couder-mask edges, three passes; and the same mirror read along two diameters.
struct SheetExample {
  const char* fileName;
  ExactSheet sheet;
};

ExactSet OneSet(bool withHole) { return {"", RingedParaboloidExampleMirror(withHole), 0.0L, {}}; }

ExactSheet F5Sheet(const char* title, TestKind kind) {
  ExactSheet sheet;
  sheet.title = title;
  sheet.diameter = 200.0L;
  sheet.kind = kind;
  sheet.radii = ExampleZones(false);
  sheet.sets = {OneSet(false)};
  return sheet;
}

// An 8 inch f/6 (R = 96 in) a little undercorrected, its Couder mask cut with
// edges in inches.
MirrorShape EightInch(ExtReal conicConstant) {
  MirrorShape m;
  m.vertexRadius = 96.0L * 25.4L;
  m.conicConstant = conicConstant;
  return m;
}

// What a pass adds to each reading: the scatter of a dial indicator read to
// 0.0001 in, a few ten-thousandths of an inch.
std::vector<ExtReal> Scatter(std::initializer_list<int> tenThousandths) {
  std::vector<ExtReal> mm;
  for (int t : tenThousandths) mm.push_back(ExtReal(t) * 0.0001L * 25.4L);
  return mm;
}

ExactSheet EightInchSheet(const char* title) {
  ExactSheet sheet;
  sheet.title = title;
  sheet.inches = true;
  sheet.diameter = 8.0L * 25.4L;
  sheet.kind = TestKind::foucault;
  sheet.roc = 96.1L * 25.4L;  // by tape: a tenth of an inch long
  sheet.relative = true;
  for (ExtReal e : {0.0L, 1.25L, 2.0L, 2.55L, 3.0L, 3.4L, 3.75L, 4.0L}) {
    sheet.edges.push_back(e * 25.4L);
  }
  sheet.decimals = 4;
  return sheet;
}

std::vector<SheetExample> SheetExamples() {
  std::vector<SheetExample> examples;

  ExactSheet passes =
      EightInchSheet("8 inch f/6, three passes: inches, micrometer zero, Couder mask");
  passes.sets = {{"pass 1", EightInch(-0.9L), 95.8L * 25.4L, Scatter({2, -1, 0, 3, -2, 1, 0})},
                 {"pass 2", EightInch(-0.9L), 95.9213L * 25.4L, Scatter({-3, 2, 1, -1, 0, 2, -2})},
                 {"pass 3", EightInch(-0.9L), 95.6502L * 25.4L, Scatter({1, 0, -2, -1, 3, -1, 1})}};
  examples.push_back({"foucault-8inch-passes.toml", passes});

  // Read along two diameters, with the micrometer's numbers growing towards the
  // mirror; the figure differs between them. Each diameter has its own zero,
  // so the run says that these readings cannot show astigmatism.
  ExactSheet diameters =
      EightInchSheet("8 inch f/6, two diameters, scale growing towards the mirror");
  diameters.decreasing = true;
  diameters.sets = {{"0 deg", EightInch(-0.85L), 97.0L * 25.4L, Scatter({1, -1, 0, 2, -1, 0, 1})},
                    {"90 deg", EightInch(-0.95L), 97.2L * 25.4L, Scatter({-1, 0, 2, -2, 1, 1, 0})}};
  diameters.angles = {0.0L, 90.0L};
  examples.push_back({"foucault-8inch-diameters.toml", diameters});

  // The f/5 mirror of the classic examples, one sheet per test and source.
  ExactSheet foucaultFixed = F5Sheet(
      "200 mm f/5 paraboloid, 30 nm zone at 60 mm: Foucault, fixed source", TestKind::foucault);
  foucaultFixed.source = "fixed";
  foucaultFixed.roc = kFixedSource;
  examples.push_back({"foucault-fixed.toml", foucaultFixed});

  ExactSheet causticMoving = F5Sheet(
      "200 mm f/5 paraboloid, 30 nm zone at 60 mm: caustic, moving source", TestKind::caustic);
  examples.push_back({"caustic-moving.toml", causticMoving});

  ExactSheet causticFixed = F5Sheet(
      "200 mm f/5 paraboloid, 30 nm zone at 60 mm: caustic, fixed source, relative readings",
      TestKind::caustic);
  causticFixed.source = "";
  causticFixed.sourceDistance = kFixedSource;
  causticFixed.roc = 2000.0L;
  causticFixed.relative = true;
  causticFixed.sets = {{"", RingedParaboloidExampleMirror(false), 1990.0L, {}}};
  examples.push_back({"caustic-fixed.toml", causticFixed});

  ExactSheet poorMoving = F5Sheet(
      "200 mm f/5 paraboloid, 30 nm zone at 60 mm: poor man's caustic, moving source, mask edges",
      TestKind::poorMan);
  poorMoving.radii.clear();
  poorMoving.edges = {0.0L, 22.0L, 34.0L, 45.0L, 55.0L, 65.0L, 75.0L, 83.0L, 91.0L, 98.0L};
  poorMoving.zoneRadius = "rms";
  examples.push_back({"poorman-moving.toml", poorMoving});

  ExactSheet poorFixed = F5Sheet(
      "200 mm f/5 paraboloid, 50 mm hole, 30 nm zone at 60 mm: poor man's caustic, fixed source",
      TestKind::poorMan);
  poorFixed.hole = 50.0L;
  poorFixed.source = "fixed";
  poorFixed.roc = kFixedSource;
  poorFixed.radii.clear();
  poorFixed.edges = {25.0L, 35.0L, 45.0L, 55.0L, 64.0L, 72.0L, 80.0L, 88.0L, 94.0L, 100.0L};
  poorFixed.sets = {OneSet(true)};
  examples.push_back({"poorman-fixed.toml", poorFixed});
  return examples;
}

const std::vector<ExtReal> kHyperboloidZones = {15.0L, 35.0L,  52.0L,  68.0L, 83.0L,
                                                97.0L, 110.0L, 123.0L, 138.0L};

std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "";
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

int main(int argc, char** argv) {
  const bool check = argc == 3 && std::string(argv[1]) == "--check";
  if (argc != 2 && !check) {
    std::fprintf(stderr, "usage: %s [--check] DIRECTORY\n", argv[0]);
    return 2;
  }
  const std::string dir = argv[argc - 1];
  int stale = 0;
  // Writes one file, or with --check counts it if it differs; false when it
  // cannot be written.
  const auto emit = [&](const char* fileName, const std::string& text) {
    const std::string path = dir + "/" + fileName;
    if (check) {
      if (FileBytes(path) != text) {
        std::printf("%s differs from what its generator writes\n", path.c_str());
        ++stale;
      }
      return true;
    }
    std::ofstream out(path, std::ios::binary);
    out << text;
    if (!out) {
      std::fprintf(stderr, "cannot write %s\n", path.c_str());
      return false;
    }
    return true;
  };
  for (const Example& e : kExamples) {
    const std::vector<ExtReal> zones = ExampleZones(e.withHole);
    const std::string text = MeasurementFileText(RingedParaboloidExampleMirror(e.withHole), e.kind,
                                                 e.sourceDistance, e.title, zones);
    if (!emit(e.fileName, text)) return 1;
  }
  for (const SheetExample& e : SheetExamples()) {
    if (!emit(e.fileName, ExactSheetText(e.sheet))) return 1;
  }
  const std::string hyperboloid = MeasurementFileText(
      HyperboloidExampleMirror(), TestKind::foucault, 0.0L,
      "300 mm f/4 hyperboloid K = -1.2, 30 nm zone at 90 mm: Foucault, moving source",
      kHyperboloidZones);
  if (!emit("foucault-hyperboloid.txt", hyperboloid)) return 1;
  return stale == 0 ? 0 : 1;
}
