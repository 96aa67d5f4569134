// Shading the mirror by the knife's cut of each point's source image.
#include "images/knife_image.h"

#include <algorithm>
#include <cmath>
#include <numbers>

// Renders the knife-edge picture by geometric optics: KnifeEdgeImage maps the surface's radii once
// to where their light crosses the knife's plane, then interpolates that map for each pixel on the
// mirror and lets PassedShare turn the crossing into a brightness from 0 to 1.
double PassedShare(ExtReal u, const KnifeSetup& setup) {
  ExtReal beyond = u - setup.offset;
  if (setup.side == KnifeSide::right) beyond = -beyond;
  const ExtReal w = setup.sourceWidth;
  if (setup.source == SourceShape::point || !(w > 0.0L)) {
    return beyond > 0.0L ? 1.0 : beyond < 0.0L ? 0.0 : 0.5;
  }
  if (setup.source == SourceShape::slit) {
    return double(std::clamp(beyond / w + 0.5L, 0.0L, 1.0L));
  }
  // Clamping first keeps the square root real and makes the ends exact in form: t = 1 gives 1/2 +
  // (pi / 2) / pi = 1, and t = 0 gives 1/2.
  const ExtReal t = std::clamp(beyond / (w / 2.0L), -1.0L, 1.0L);
  const ExtReal share =
      0.5L + (t * std::sqrt(1.0L - t * t) + std::asin(t)) / std::numbers::pi_v<ExtReal>;
  return double(share);
}

GreyImage KnifeEdgeImage(const RadialSurface& surface, ExtReal innerRadius, const KnifeSetup& setup,
                         int size) {
  GreyImage image(size, size, kImageGround);
  if (surface.r.empty()) return image;
  const std::vector<ExtReal> xi = RadialMap(surface, setup.sourceZ, setup.knifeZ);
  const ExtReal a = surface.r.back();
  const ExtReal pixel = 2.0L * a / ExtReal(size);
  for (int j = 0; j < size; ++j) {
    // Rows from the top: y grows upwards on the mirror.
    const ExtReal y = (ExtReal(size) / 2.0L - ExtReal(j) - 0.5L) * pixel;
    for (int i = 0; i < size; ++i) {
      const ExtReal x = (ExtReal(i) + 0.5L - ExtReal(size) / 2.0L) * pixel;
      const ExtReal rho = std::sqrt(x * x + y * y);
      if (rho > a || rho < innerRadius) continue;
      // At the centre x / rho is undefined, so the crossing is put on the axis.
      const ExtReal u = rho > 0.0L ? MapAt(surface, xi, rho) * x / rho : 0.0L;
      image.At(i, j) = GreyLevel(PassedShare(u, setup));
    }
  }
  return image;
}
