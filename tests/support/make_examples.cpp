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

MirrorShape ExampleMirror(bool withHole) {
  MirrorShape m;
  m.outerRadius = 100.0L;
  m.innerRadius = withHole ? 25.0L : 0.0L;
  m.vertexRadius = 2000.0L;
  m.conicConstant = -1.0L;
  m.ringHeight = 0.00003L;
  m.ringRadius = 60.0L;
  m.ringWidth = 20.0L;
  return m;
}

// Zones about 10 mm apart, as a Couder mask would give, from near the centre
// (or the hole) to a few millimetres inside the edge.
std::vector<ExtReal> ExampleZones(bool withHole) {
  if (withHole) return {30.0L, 40.0L, 50.0L, 60.0L, 68.0L, 76.0L, 84.0L, 91.0L, 97.0L};
  return {15.0L, 28.0L, 40.0L, 50.0L, 60.0L, 70.0L, 79.0L, 87.0L, 94.0L};
}

// A 300 mm f/4 hyperboloid of K = -1.2, as the primary of a fast corrected
// Newtonian is figured, with a 30 nm raised zone 20 mm wide at 90 mm: read
// against its target conic it shows the zone alone.
MirrorShape HyperboloidMirror() {
  MirrorShape m;
  m.outerRadius = 150.0L;
  m.vertexRadius = 2400.0L;
  m.conicConstant = -1.2L;
  m.ringHeight = 0.00003L;
  m.ringRadius = 90.0L;
  m.ringWidth = 20.0L;
  return m;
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
    const std::string text =
        MeasurementFileText(ExampleMirror(e.withHole), e.kind, e.sourceDistance, e.title, zones);
    if (!emit(e.fileName, text)) return 1;
  }
  const std::string hyperboloid = MeasurementFileText(
      HyperboloidMirror(), TestKind::foucault, 0.0L,
      "300 mm f/4 hyperboloid K = -1.2, 30 nm zone at 90 mm: Foucault, moving source",
      kHyperboloidZones);
  if (!emit("foucault-hyperboloid.txt", hyperboloid)) return 1;
  return stale == 0 ? 0 : 1;
}
