// The slips of a test set-up, told by comparing the changes of the readings
// from zone to zone with those of the target's exact readings: a wrong source
// mode halves or doubles them, a reversed micrometer turns their sign, a unit
// of another size scales them by 25.4 or 1000.
#include "driver/reading_slips.h"

#include <algorithm>
#include <cmath>

#include "driver/sheet_units.h"
#include "model/test_kind.h"
#include "optics/expected_readings.h"
#include "optics/reading_match.h"
#include "runtime/fp_traps.h"
#include "text/format_real.h"

namespace {

// Below this spread of the target's readings (mm) a good tester's scatter,
// 0.01 to 0.02 mm, hides any factor.
constexpr ExtReal kLeastSpread = 0.02L;
// Readings within this share of the declared readings' spread pass: every
// mirror near its target does.
constexpr ExtReal kNearTarget = 0.25L;
// The other source mode must fit within this share, and twice as well as the
// declared mode, to be named: the readings of a moving-source test of a
// paraboloid are those of a fixed-source test of a mirror halfway to it, so
// only a close fit to the target tells them apart.
constexpr ExtReal kOtherModeFit = 0.15L;
constexpr ExtReal kFarBetter = 2.0L;
constexpr ExtReal kReversedFit = 0.25L;
// How far past the target a mirror may be figured, as a factor of the
// target's correction.
constexpr ExtReal kBeyondTarget = 1.5L;
// Factors of a unit of another size, wide enough for a mirror anywhere on its
// way from the sphere to the target.
constexpr ExtReal kThousandLow = 250.0L;
constexpr ExtReal kThousandHigh = 4000.0L;
constexpr ExtReal kInchLow = 10.0L;
constexpr ExtReal kInchHigh = 60.0L;
constexpr ExtReal kNoMirror = 6.0L;

ReductionState SetUp(TestKind kind, SourceMode mode, ExtReal sourceDistance) {
  ReductionState s;
  s.testKind = kind;
  s.sourceMode = mode;
  s.sourceDistance = mode == SourceMode::moving ? 0.0L : sourceDistance;
  return s;
}

std::string ModeName(SourceMode mode) { return SourceKey(mode); }

std::string Factor(ExtReal s) { return FormatReal(s, 0, 2); }

std::string TargetName(ExtReal k0, ExtReal radius) {
  const std::string r = " of radius " + FormatTrimmed(radius, 1) + " mm";
  if (k0 == -1.0L) return "a paraboloid" + r;
  return "the target conic " + FormatTrimmed(k0, 4) + r;
}

// The key or line the remark names, as its text begins.
std::string ReadingsKey(const ReadingsOrigin& origin) {
  return origin.sheet ? "set[1].axial: " : "";
}

std::string ModeFix(SourceMode other, const ReadingsOrigin& origin) {
  if (origin.sheet) {
    return other == SourceMode::moving
               ? "if the source moved with the knife-edge, write source = \"moving\""
               : "if the source stood still, write source = \"fixed\" (the source at roc) or its "
                 "distance from the mirror";
  }
  return other == SourceMode::moving
             ? "if the source moved with the knife-edge, write 0 on the source line"
             : "if the source stood still, write its distance from the mirror on the source line";
}

std::string DirectionFix(const ReadingsOrigin& origin) {
  if (origin.sheet && origin.relative) {
    return origin.decreasing ? "the scale grows away from the mirror: leave out scale = "
                               "\"decreasing\""
                             : "the scale grows towards the mirror: write scale = \"decreasing\"";
  }
  return "readings must grow away from the mirror: with a micrometer whose numbers grow towards "
         "it, each reading is R - (m - m0)";
}

std::optional<PlausibilityWarning> UnitSlip(ExtReal s, const std::string& target,
                                            const ReadingsOrigin& origin) {
  const ExtReal a = std::fabs(s);
  const std::string head = ReadingsKey(origin) + "the readings change from zone to zone " +
                           Factor(a) + " times as much as those of " + target + " in this test";
  if (a >= kThousandLow && a <= kThousandHigh) {
    const std::string unit = origin.inches ? "thousandths of an inch" : "micrometres";
    const std::string fix = origin.inches ? "Write 81.5 thousandths as 0.0815" : "Write them in mm";
    return PlausibilityWarning{origin.readingsLine,
                               head + ": were they typed in " + unit + "? " + fix};
  }
  if (a >= kInchLow && a <= kInchHigh) {
    const std::string fix = origin.inches
                                ? ": were they written in mm in a sheet in inches? Write them in "
                                  "inches, as every length of the sheet"
                                : ": check the unit they were written in";
    return PlausibilityWarning{origin.readingsLine, head + fix};
  }
  if (a > kNoMirror) {
    return PlausibilityWarning{origin.readingsLine,
                               head +
                                   ", more than any mirror on its way to it: check the unit "
                                   "of the readings and of the radius of curvature"};
  }
  return std::nullopt;
}

}  // namespace

std::optional<PlausibilityWarning> CheckReadingSlips(const ReductionState& setup,
                                                     ConstRealView1 capX, ExtReal radius,
                                                     ExtReal targetConic,
                                                     const ReadingsOrigin& origin) {
  if (!(radius > 0.0L)) return std::nullopt;
  ConicProfile conic;
  conic.vertexRadius = radius;
  conic.conicConstant = targetConic;
  const SourceMode declared = setup.sourceMode;
  const SourceMode other = declared == SourceMode::moving ? SourceMode::fixed : SourceMode::moving;
  // Against the sphere of the same radius, so that a mirror on its way from
  // the sphere to the target shows a factor from 0 to 1 in every set-up.
  ConicProfile sphere = conic;
  sphere.conicConstant = 0.0L;
  const ReductionState declaredSetUp = SetUp(setup.testKind, declared, setup.sourceDistance);
  const ReadingMatch own = MatchReadings(declaredSetUp, conic, setup.zoneRadius, capX, &sphere);
  if (!(own.ExpectedSpread() >= kLeastSpread)) return std::nullopt;
  const ExtReal misfit = own.MisfitAt(1.0L);
  if (misfit <= kNearTarget) return std::nullopt;

  const std::string target = TargetName(targetConic, radius);
  const ExtReal s = own.Scale();
  if (std::optional<PlausibilityWarning> unit = UnitSlip(s, target, origin)) return unit;

  const ReadingMatch alt =
      MatchReadings(SetUp(setup.testKind, other, radius), conic, setup.zoneRadius, capX, &sphere);
  const ExtReal altScale = alt.Scale();
  const bool altReversed = altScale < 0.0L;
  const ExtReal altMisfit = alt.MisfitAt(altReversed ? -1.0L : 1.0L);
  if (altMisfit <= kOtherModeFit && kFarBetter * altMisfit < misfit) {
    const std::string reading =
        std::string(origin.sheet ? "source: " : "") + "these readings look like a " +
        ModeName(other) + "-source test" + (altReversed ? " read on a reversed scale" : "") +
        ": they are " + Factor(altScale) + " times the " + ModeName(other) +
        "-source readings of " + target + " but " + Factor(s) + " times the " + ModeName(declared) +
        "-source ones, and the " + (origin.sheet ? "sheet" : "file") + " says " +
        ModeName(declared) + "; " + ModeFix(other, origin);
    return PlausibilityWarning{origin.sourceLine,
                               reading + (altReversed ? "; and " + DirectionFix(origin) : "")};
  }
  // A reversed scale turns the readings about their mean; it is named only
  // where no mirror between the sphere and beyond the target explains them
  // (with a fixed source away from the centre of curvature, the sphere's own
  // readings shrink outwards).
  const bool figure = s >= 0.0L && s <= kBeyondTarget && own.MisfitAt(s) <= kNearTarget;
  const ReadingMatch raw = MatchReadings(declaredSetUp, conic, setup.zoneRadius, capX);
  if (!figure && raw.MisfitAt(-1.0L) <= kReversedFit) {
    return PlausibilityWarning{
        origin.readingsLine,
        ReadingsKey(origin) + "the readings shrink from zone to zone where those of " + target +
            " grow (" + Factor(raw.Scale()) +
            " times them in this test): the scale runs the other way; " + DirectionFix(origin)};
  }
  return std::nullopt;
}

ExtReal OwnRadiusOfCurvature(const ReductionState& setup, ConstRealView1 capX) {
  if (capX.size() < 1) return 0.0L;
  ExtReal sum = 0.0L;
  for (int z = 1; z <= capX.last(); ++z) sum += capX[z];
  const ExtReal mean = sum / ExtReal(capX.size());
  if (!(mean > 0.0L)) return 0.0L;
  // The paraxial radius first: the readings themselves for a moving source,
  // else the radius that images the source at their mean,
  // 1/mean + 1/source = 2/R. Then the radius whose paraboloid's readings have
  // the readings' mean, by the secant method.
  const bool fixed = setup.sourceMode == SourceMode::fixed && setup.sourceDistance > 0.0L;
  const ExtReal paraxial = fixed ? 2.0L / (1.0L / mean + 1.0L / setup.sourceDistance) : mean;
  // A set-up without finite readings somewhere is an answer here, not a fault.
  MaskedFloatingPointTraps masked;
  const auto excess = [&](ExtReal radius) {
    ConicProfile paraboloid;
    paraboloid.vertexRadius = radius;
    ExtReal total = 0.0L;
    for (int z = 1; z <= capX.last(); ++z) {
      total += ExpectedReadings(setup, paraboloid, setup.zoneRadius[z]).capX;
    }
    return total / ExtReal(capX.size()) - mean;
  };
  ExtReal r0 = paraxial * 1.001L;
  ExtReal r1 = paraxial;
  ExtReal f0 = excess(r0);
  ExtReal f1 = excess(r1);
  for (int i = 0; i < 8 && std::isfinite(f1) && std::isfinite(f0) && f1 != f0; ++i) {
    const ExtReal r2 = r1 - f1 * (r1 - r0) / (f1 - f0);
    r0 = r1;
    f0 = f1;
    r1 = r2;
    f1 = excess(r1);
  }
  return std::isfinite(r1) && r1 > 0.0L ? r1 : paraxial;
}

std::optional<PlausibilityWarning> FindSlip(const ReductionState& state, const ReadingSets& sets,
                                            const MeasurementSheet* sheet,
                                            const MeasurementLines& lines, ExtReal targetConic) {
  const ConstRealView1 first = sets.sets.size() > 0 ? sets.sets[1].capX.view() : state.capX.view();
  ReadingsOrigin origin;
  origin.sourceLine = lines.sourceLine;
  origin.readingsLine = lines.zoneLine.size() > 0 ? lines.zoneLine[1] : 0;
  ExtReal radius = 0.0L;
  if (sheet != nullptr) {
    const ExtReal own = sheet->relative ? 0.0L : OwnRadiusOfCurvature(state, first);
    ExtReal smallest = first.size() > 0 ? first[1] : 0.0L;
    for (int z = 2; z <= first.last(); ++z) smallest = std::min(smallest, first[z]);
    if (std::optional<PlausibilityWarning> unit = CheckSheetUnits(*sheet, own, smallest)) {
      return unit;
    }
    origin.sheet = true;
    origin.relative = sheet->relative;
    origin.decreasing = sheet->decreasing;
    origin.inches = sheet->inches;
    origin.readingsLine = sheet->setCount() > 0 ? sheet->sets[1].axialLine : 0;
    radius = sheet->relative ? sheet->roc : own;
  } else {
    radius = OwnRadiusOfCurvature(state, first);
  }
  return CheckReadingSlips(state, first, radius, targetConic, origin);
}
