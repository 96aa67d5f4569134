// Connecting the pictures and the MTF to the run: options, sheet keys, the
// record's profile as plain numbers, and the files.
#include "driver/run_images.h"

#include <cerrno>
#include <cfenv>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "runtime/safe_output_file.h"

namespace {

// Both bounds are inclusive and apply to the magnitude, so negative positions and offsets pass
// too. The messages in ImageOptionsFault spell the same figures out as text and have to change
// with them.
constexpr ExtReal kMaxDistanceMm = 1e6L;
constexpr ExtReal kMaxOffsetMm = 1000.0L;

// The whole text as a finite number, with the traps held (strtold may raise
// overflow for a huge number); nullopt for anything else.
std::optional<ExtReal> ReadNumber(const std::string& text) {
  // strtold would skip leading blanks, so they are refused here; trailing ones fail the comparison
  // with the end of the text below.
  if (text.empty() || std::isspace(static_cast<unsigned char>(text.front()))) return std::nullopt;
  std::fenv_t held;
  std::feholdexcept(&held);
  errno = 0;
  char* end = nullptr;
  const ExtReal value = std::strtold(text.c_str(), &end);
  // strtold also accepts "inf" and "nan", which is why a complete parse without a range error is
  // still tested for being finite.
  const bool ok = end == text.c_str() + text.size() && errno == 0 && std::isfinite(value);
  // feupdateenv raises again whatever flags are set at that moment, now under the caller's traps.
  // Without this clearing, an overflow or merely inexact conversion could trap there.
  std::feclearexcept(FE_ALL_EXCEPT);
  std::feupdateenv(&held);
  if (!ok) return std::nullopt;
  return value;
}

// "A" or "A,B" as one or two numbers; an empty list for anything else.
std::vector<ExtReal> ReadPair(const std::string& text) {
  // Without a comma the position is npos and substr takes the whole text. "1200,3" gives {1200,
  // 3}; "1200," and "1,2,3" give an empty list, since the part after the first comma must itself
  // be one number.
  const std::size_t comma = text.find(',');
  const std::optional<ExtReal> first = ReadNumber(text.substr(0, comma));
  if (!first) return {};
  if (comma == std::string::npos) return {*first};
  const std::optional<ExtReal> second = ReadNumber(text.substr(comma + 1));
  if (!second) return {};
  return {*first, *second};
}

// The index `last` is included, so the result holds last + 1 values; a profileLast of 100 gives
// 101.
std::vector<ExtReal> Vector(const RealArray0& a, int last) {
  std::vector<ExtReal> v;
  for (int i = 0; i <= last; ++i) v.push_back(a[i]);
  return v;
}

}  // namespace

// Checks knives, grating, defocus and directory in that order and returns the first fault found.
// It parses with the same helpers as ImageRequestOf, so a value accepted here reads the same
// there.
std::string ImageOptionsFault(const ImageOptions& options) {
  // Bounds far beyond any test stand keep the ray arithmetic finite.
  for (const std::string& knife : options.knives) {
    const std::vector<ExtReal> v = ReadPair(knife);
    // The test for an empty list must come first, as v[0] does not exist when the text failed to
    // parse.
    if (v.empty() || std::fabs(v[0]) > kMaxDistanceMm ||
        (v.size() > 1 && std::fabs(v[1]) > kMaxOffsetMm)) {
      return "--knife '" + knife + "': not L or L,K (the knife's axial position, up to 10^6 " +
             "mm, and its offset from the axis, up to 1000 mm)";
    }
  }
  if (!options.ronchi.empty()) {
    const std::vector<ExtReal> r = ReadPair(options.ronchi);
    if (r.empty() || !(r[0] > 0.0L) || r[0] > 2000.0L ||
        (r.size() > 1 && std::fabs(r[1]) > kMaxOffsetMm)) {
      return "--ronchi '" + options.ronchi +
             "': not LPI or LPI,OFFSET (lines per inch above 0 and up to 2000, the offset "
             "from the centre of curvature up to 1000 mm)";
    }
  }
  if (!options.defocus.empty()) {
    const std::optional<ExtReal> w20 = ReadNumber(options.defocus);
    if (!w20 || std::fabs(*w20) > 50.0L) {
      return "--defocus '" + options.defocus + "': not a number of waves from -50 to 50";
    }
  }
  if (!options.directory.empty()) {
    std::error_code error;
    // With an error code passed, a path that cannot be examined yields false instead of an
    // exception, and is reported with the same message as a missing directory.
    if (!std::filesystem::is_directory(options.directory, error)) {
      return "--images '" + options.directory + "': not a directory; create it first";
    }
  }
  return "";
}

// The sheet's keys are applied first so that the options can overwrite them. Parsed values are
// used without a check, so an unreadable text that had not been through ImageOptionsFault would
// index an empty list or dereference an empty optional.
ImageRequest ImageRequestOf(const ImageOptions& options, const ReadingSets& sets) {
  ImageRequest request;
  if (sets.slitWidth) request.sourceWidth = *sets.slitWidth;
  if (sets.knifeFromRight) request.side = KnifeSide::right;
  if (sets.gratingLpi) request.gratingLpi = *sets.gratingLpi;
  for (const std::string& knife : options.knives) {
    const std::vector<ExtReal> v = ReadPair(knife);
    request.knives.emplace_back(v[0], v.size() > 1 ? v[1] : 0.0L);
  }
  if (!options.ronchi.empty()) {
    const std::vector<ExtReal> r = ReadPair(options.ronchi);
    request.gratingLpi = r[0];
    // With a line count alone, the offset keeps the default of ImageRequest.
    if (r.size() > 1) request.ronchiOffset = r[1];
  }
  request.clearCentre = options.clearCentre;
  request.waveOptics = options.waveOptics;
  if (options.pinhole) request.source = SourceShape::pinhole;
  if (!options.defocus.empty()) request.defocusWaves = *ReadNumber(options.defocus);
  return request;
}

namespace {

// The test set-up and the zones of the record, for any reference.
MirrorImageInputs SetUpInputs(const ReductionState& state) {
  // Fills only what does not depend on the reference; the profile, the errors and the reference
  // surface are left to the caller. It reads focalLength, so the reduction must have run.
  MirrorImageInputs in;
  in.innerRadius = state.innerRadius;
  in.movingSource = state.sourceMode == SourceMode::moving;
  in.sourceZ = state.sourceDistance;
  for (int k = 1; k <= state.zoneCount; ++k) {
    in.zoneRadius.push_back(state.zoneRadius[k]);
    // Only a Foucault record supplies readings, so zoneReading is either as long as zoneRadius or
    // empty. The record counts zones from 1, these lists from 0.
    if (state.testKind == TestKind::foucault) in.zoneReading.push_back(state.capX[k]);
  }
  // Focal length over full diameter: 1200 mm with an outer radius of 100 mm gives 1200 / 200 = 6.
  // CheckReductionLimits has already refused a radius of 0.
  in.focalRatio = state.focalLength / (2.0L * state.outerRadius);
  return in;
}

}  // namespace

std::vector<ImagePanel> RunTargetImages(const ReductionState& state, const TargetEvaluation& target,
                                        const ImageRequest& request) {
  MirrorImageInputs in = SetUpInputs(state);
  // The target evaluation carries its own profile, so its own last index sizes all three lists,
  // not the one in `state`.
  const int last = target.profile.profileLast;
  in.r = Vector(target.profile.profileR, last);
  in.z = Vector(target.profile.profileZ, last);
  in.errorMm = Vector(target.surfaceError, last);
  in.referenceRadius = target.fit.conic.vertexRadius;
  in.referenceConic = target.conicConstant;
  in.referenceZ0 = target.fit.conic.heightOffset;
  in.referenceName = "target conic";
  std::vector<ImagePanel> panels = MakeImagePanels(in, request);
  // RunMeasurement puts these panels in one list with the parabola's and writes them to one
  // directory, where equal names would replace each other.
  for (ImagePanel& panel : panels) panel.fileName = "target-" + panel.fileName;
  return panels;
}

std::vector<ImagePanel> RunImages(const ReductionState& state, const ImageRequest& request) {
  MirrorImageInputs in = SetUpInputs(state);
  in.r = Vector(state.profileR, state.profileLast);
  in.z = Vector(state.profileZ, state.profileLast);
  in.errorMm = Vector(state.surfaceError, state.profileLast);
  in.referenceRadius = state.curvatureRadius;
  // A conic constant of -1 is a paraboloid, matching the fit that supplies the radius and the
  // height here.
  in.referenceConic = -1.0L;
  in.referenceZ0 = state.parabolaC0;
  return MakeImagePanels(in, request);
}

void WriteImageFiles(const std::string& directory, const std::vector<ImagePanel>& panels) {
  for (const ImagePanel& panel : panels) {
    SafeOutputFile file((std::filesystem::path(directory) / panel.fileName).string());
    file.Write(reinterpret_cast<const char*>(panel.png.data()), panel.png.size());
    file.Commit();
  }
}
