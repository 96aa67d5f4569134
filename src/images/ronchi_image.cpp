// Shading the mirror by the grating's bars where each point's light crosses it.
#include "images/ronchi_image.h"

#include <cmath>

#include "images/knife_image.h"

// Shades each mirror pixel by testing a 3 x 3 set of points. RadialMap runs once per image, MapAt
// interpolates it at each point's radius, and GratingPasses sorts the resulting crossing into bar
// or gap.
bool GratingPasses(ExtReal u, const RonchiSetup& setup) {
  const ExtReal phase = u / setup.period;
  // Flooring keeps the phase periodic for negative u: u = -0.3 period gives f = 0.7, not -0.3.
  const ExtReal f = phase - std::floor(phase);
  const bool inGap = f >= 0.25L && f < 0.75L;
  return inGap != setup.clearCentre;
}

GreyImage RonchiImage(const RadialSurface& surface, ExtReal innerRadius, const RonchiSetup& setup,
                      int size) {
  GreyImage image(size, size, kImageGround);
  if (surface.r.empty() || !(setup.period > 0.0L)) return image;
  const std::vector<ExtReal> xi = RadialMap(surface, setup.sourceZ, setup.gratingZ);
  const ExtReal a = surface.r.back();
  const ExtReal pixel = 2.0L * a / ExtReal(size);
  constexpr int kSub = 3;
  for (int j = 0; j < size; ++j) {
    for (int i = 0; i < size; ++i) {
      const ExtReal yc = (ExtReal(size) / 2.0L - ExtReal(j) - 0.5L) * pixel;
      const ExtReal xc = (ExtReal(i) + 0.5L - ExtReal(size) / 2.0L) * pixel;
      if (std::sqrt(xc * xc + yc * yc) > a || std::sqrt(xc * xc + yc * yc) < innerRadius) continue;
      int lit = 0;
      int inside = 0;
      for (int q = 0; q < kSub; ++q) {
        for (int p = 0; p < kSub; ++p) {
          const ExtReal x = xc + (ExtReal(p) - 1.0L) * pixel / ExtReal(kSub);
          const ExtReal y = yc + (ExtReal(q) - 1.0L) * pixel / ExtReal(kSub);
          const ExtReal rho = std::sqrt(x * x + y * y);
          if (rho > a || rho < innerRadius) continue;
          ++inside;
          // The crossing is radial, so x / rho takes its lateral part: xi = 0.2 at (3, 4) gives u
          // = 0.12.
          const ExtReal u = rho > 0.0L ? MapAt(surface, xi, rho) * x / rho : 0.0L;
          if (GratingPasses(u, setup)) ++lit;
        }
      }
      // The divisor stays 9 when points fall off the mirror, which darkens rim pixels: 6 inside,
      // all lit, give 6/9.
      if (inside > 0) image.At(i, j) = GreyLevel(double(lit) / double(kSub * kSub));
    }
  }
  return image;
}
