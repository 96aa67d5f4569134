// Composing the run's pictures: which knife positions, the grating's place,
// the defocus, and the labels and captions.
#include "images/image_set.h"

#include <cmath>
#include <cstdio>

#include "images/grey_png.h"
#include "images/radial_map.h"
#include "images/radial_wavefront.h"
#include "images/ronchi_image.h"
#include "images/star_test.h"
#include "images/wave_knife_image.h"
#include "model/optical_units.h"

namespace {

// Turns one mirror profile and one request into a list of encoded panels. MakeImagePanels builds
// the measured surface and the reference conic once, from the same radial grid, and lends both to
// the knife and Ronchi builders; the star panel works from the surface error through wavefronts
// instead. Each builder fixes its geometry, renders mirror and reference at the same settings,
// joins the pictures and passes them with a caption to Panel for encoding. No state is kept
// between calls.
constexpr int kGap = 8;
constexpr int kProfileSamples = 161;

std::string Number(ExtReal v, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*Lf", decimals, v);
  std::string s = text;
  // Rounding can leave a minus sign in front of nothing but zeros: -0.0004 at three decimals
  // prints as -0.000 and loses its sign here, while -0.010 contains another digit and keeps it.
  if (s.front() == '-' && s.find_first_not_of("-0.") == std::string::npos) s.erase(0, 1);
  return s;
}

ImagePanel Panel(const std::string& fileName, const std::string& caption, const GreyImage& image) {
  return {fileName, caption, image.width, image.height, EncodeGreyPng(image)};
}

const char* SourceText(SourceShape shape) {
  switch (shape) {
    case SourceShape::point:
      return "point source";
    case SourceShape::pinhole:
      return "pinhole";
    case SourceShape::slit:
      break;
  }
  return "slit";
}

ImagePanel KnifePanel(const MirrorImageInputs& in, const ImageRequest& request,
                      const RadialSurface& mirror, const RadialSurface& reference, int index,
                      ExtReal knifeZ, ExtReal offset, const std::string& where) {
  // The braces fill KnifeSetup by position, so their order must follow its declaration. A moving
  // source takes the knife's own axial position; a fixed one stays at in.sourceZ for every knife.
  KnifeSetup setup{in.movingSource ? knifeZ : in.sourceZ,
                   knifeZ,
                   offset,
                   request.sourceWidth,
                   request.source,
                   request.side};
  // Both surfaces pass through this one routine with one setup, so the two halves differ only by
  // their surfaces.
  const auto picture = [&](const RadialSurface& surface) {
    return request.waveOptics
               ? WaveKnifeEdgeImage(surface, in.innerRadius, setup, request.size, in.wavelengthMm)
               : KnifeEdgeImage(surface, in.innerRadius, setup, request.size);
  };
  const GreyImage both =
      SideBySide({picture(mirror), picture(reference)}, {"mirror", in.referenceName}, kGap);
  char name[32];
  // Two digits keep the names in order up to 99: index 7 gives knife-07.png.
  std::snprintf(name, sizeof name, "knife-%02d.png", index);
  std::string caption = "Knife-edge at " + Number(knifeZ, 3) + " mm" + where;
  caption += ", edge " + Number(offset, 3) + " mm from the axis, coming in from the ";
  caption += request.side == KnifeSide::left ? "left; " : "right; ";
  caption += request.waveOptics ? "wave optics, a point source" : SourceText(request.source);
  // The width is quoted only for a slit or pinhole in geometric optics; PassedShare ignores it for
  // a point.
  if (!request.waveOptics && request.source != SourceShape::point) {
    caption += ' ';
    caption += Number(request.sourceWidth, 3);
    caption += " mm";
  }
  caption += in.movingSource ? std::string(", moving with the knife")
                             : ", fixed at " + Number(in.sourceZ, 1) + " mm";
  caption += ". Left the mirror, right the " + in.referenceName + ".";
  return Panel(name, caption, both);
}

ImagePanel RonchiPanel(const MirrorImageInputs& in, const ImageRequest& request,
                       const RadialSurface& mirror, const RadialSurface& reference) {
  const ExtReal period = kMmPerInch / request.gratingLpi;
  const ExtReal diameter = 2.0L * in.r.back();
  // Only an absent offset takes the default; a requested 0 is kept. For a radius of 2400 mm, a
  // diameter of 200 mm and a period of 0.254 mm the default is -2 x 2400 x 0.254 / 200 = -6.096
  // mm, the minus sign putting the grating inside.
  const ExtReal offset =
      request.ronchiOffset ? *request.ronchiOffset : -2.0L * in.referenceRadius * period / diameter;
  const ExtReal gratingZ = in.referenceZ0 + in.referenceRadius + offset;
  const RonchiSetup setup{in.movingSource ? gratingZ : in.sourceZ, gratingZ, period,
                          request.clearCentre};
  const GreyImage both = SideBySide({RonchiImage(mirror, in.innerRadius, setup, request.size),
                                     RonchiImage(reference, in.innerRadius, setup, request.size)},
                                    {"mirror", in.referenceName}, kGap);
  const std::string caption =
      "Ronchigram, " + Number(request.gratingLpi, 0) + " lines per inch " +
      Number(std::fabs(offset), 2) + " mm " + (offset < 0.0L ? "inside" : "outside") +
      " the centre of curvature of the " + in.referenceName + " (at " + Number(gratingZ, 2) +
      " mm), " + (request.clearCentre ? "a gap" : "a bar") + " on the axis" +
      (in.movingSource ? ", source moving with the grating" : "") +
      ". Left the mirror, right the " + in.referenceName + ".";
  return Panel("ronchi.png", caption, both);
}

std::vector<ExtReal> Radii(ExtReal uMax) {
  std::vector<ExtReal> u(kProfileSamples);
  for (int k = 0; k < kProfileSamples; ++k) {
    // Dividing by one less than the count includes both ends: 161 samples make 160 steps from 0 to
    // uMax, with k = 80 at half of it.
    u[std::size_t(k)] = uMax * ExtReal(k) / ExtReal(kProfileSamples - 1);
  }
  return u;
}

// One row: inside focus, outside focus and at focus (log stretch).
GreyImage StarRow(const RadialWavefront& w, ExtReal w20, int size, const std::string& who) {
  // The two defocused images share this extent and so one scale; the image at focus has its own,
  // so its size cannot be compared with theirs.
  const ExtReal outer = StarImageExtent(w20);
  const ExtReal focus = StarImageExtent(0.0L);
  const std::vector<ExtReal> uOut = Radii(outer);
  const std::vector<ExtReal> uFocus = Radii(focus);
  return SideBySide({StarImage(StarTestProfile(w, -w20, uOut), outer, size, false),
                     StarImage(StarTestProfile(w, w20, uOut), outer, size, false),
                     StarImage(StarTestProfile(w, 0.0L, uFocus), focus, size, true)},
                    {who + " inside", who + " outside", who + " focus"}, kGap);
}

ImagePanel StarPanel(const MirrorImageInputs& in, const ImageRequest& request) {
  const RadialWavefront mirror = WavefrontOfSurfaceError(in.r, in.errorMm, in.wavelengthMm);
  // Taking the obstruction from the mirror's wavefront gives both rows the same pupil, which
  // leaves the surface error as their only difference.
  const RadialWavefront perfect = PerfectWavefront(mirror.Obstruction());
  // StarRow applies both signs itself, so a request of -4 waves gives the same panel as 4 and the
  // negative side stays the one labelled inside.
  const ExtReal w20 = std::fabs(request.defocusWaves);
  // Three images share a row here instead of two, so each is smaller: 200 becomes 150, and the row
  // is 3 x 150 + 4 x 8 = 482 pixels wide.
  const int size = request.size * 3 / 4;
  const GreyImage top = StarRow(mirror, w20, size, "mirror");
  const GreyImage bottom = StarRow(perfect, w20, size, "perfect");
  // The fill equals the ground SideBySide uses, so the rows join without a seam.
  GreyImage both(top.width, top.height + bottom.height, 24);
  Paste(both, top, 0, 0);
  Paste(both, bottom, 0, top.height);
  // At f/8 with a wavelength of 0.00055 mm, 4 waves give 4 x 8 x 64 x 0.00055 = 1.126 mm.
  const ExtReal travel = w20 * 8.0L * in.focalRatio * in.focalRatio * in.wavelengthMm;
  const std::string caption =
      "Star test, 550 nm: " + Number(w20, 1) + " waves of defocus (a focuser travel of " +
      Number(travel, 3) + " mm at f/" + Number(in.focalRatio, 2) +
      ") inside and outside focus, and the image at focus on a log scale of four decades; "
      "above the mirror, below a perfect mirror of the same obstruction.";
  return Panel("star-test.png", caption, both);
}

}  // namespace

std::vector<ImagePanel> MakeImagePanels(const MirrorImageInputs& in, const ImageRequest& request) {
  std::vector<ImagePanel> panels;
  // The code below relies on this check: it reads r.back(), needs two samples for a slope and
  // reads z in step with r.
  if (in.r.size() < 2 || in.z.size() != in.r.size()) return panels;
  const RadialSurface mirror = SurfaceOfProfile(in.r, in.z);
  const RadialSurface reference =
      ConicSurface(in.r, in.referenceRadius, in.referenceConic, in.referenceZ0);
  int index = 0;
  if (request.knives.empty()) {
    // Readings count only when there is one for each zone; otherwise every zone's knife position
    // is computed.
    const bool readings = in.zoneReading.size() == in.zoneRadius.size();
    for (std::size_t k = 0; k < in.zoneRadius.size(); ++k) {
      const ExtReal r = in.zoneRadius[k];
      const ExtReal knife =
          readings ? in.zoneReading[k]
                   : AxisCrossing(r, MapAt(mirror, mirror.z, r), MapAt(mirror, mirror.slope, r),
                                  in.sourceZ, in.movingSource);
      const std::string where = std::string(readings ? " (the reading" : " (the null") +
                                " of zone " + std::to_string(k + 1) + ", r = " + Number(r, 1) +
                                " mm)";
      panels.push_back(KnifePanel(in, request, mirror, reference, ++index, knife, 0.0L, where));
    }
  } else {
    for (const auto& [knifeZ, offset] : request.knives) {
      panels.push_back(KnifePanel(in, request, mirror, reference, ++index, knifeZ, offset, ""));
    }
  }
  panels.push_back(RonchiPanel(in, request, mirror, reference));
  panels.push_back(StarPanel(in, request));
  return panels;
}
