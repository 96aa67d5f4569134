// The Foucault (knife-edge) image: the mirror as the eye behind the knife
// sees it, each point as bright as the share of the source's image that the
// knife lets pass where that point's light crosses the knife's plane.
#pragma once

#include <cstdint>

#include "images/grey_image.h"
#include "images/radial_map.h"

enum class SourceShape : std::uint8_t {
  point,    // geometric: each point of the mirror is lit or dark
  slit,     // a slit parallel to the knife-edge, of width `sourceWidth`
  pinhole,  // a round pinhole of diameter `sourceWidth`
};

enum class KnifeSide : std::uint8_t {
  left,   // the knife comes in from the left and cuts the light crossing left of its edge
  right,  // from the right
};

struct KnifeSetup {
  ExtReal sourceZ = 0.0L;  // axial position of the source, mm (the knife's for a moving source)
  ExtReal knifeZ = 0.0L;   // axial position of the knife's plane, mm
  ExtReal offset = 0.0L;   // lateral position of the edge from the axis, mm, positive to the right
  ExtReal sourceWidth = 0.0L;  // slit width or pinhole diameter, mm
  SourceShape source = SourceShape::slit;
  KnifeSide side = KnifeSide::left;
};

// The share of the source's image, centred at the lateral position u (mm) of
// the knife's plane, that passes the knife: for a slit of width w,
// clamp((u - k) / w + 1/2, 0, 1); for a pinhole the area of the disc beyond
// the edge, 1/2 + (t sqrt(1 - t^2) + asin t) / pi with t = (u - k) / (w / 2)
// clamped to [-1, 1]; for a point, or a width of 0, 1 beyond the edge, 0
// before it and 1/2 on it. The knife from the right mirrors u - k.
double PassedShare(ExtReal u, const KnifeSetup& setup);

// The knife-edge image of `surface` (its radial map in the knife's plane for
// the setup's source), `size` pixels square over the mirror's diameter 2 a
// (a = the last radius of the surface), the hole of radius innerRadius and
// the ground outside the mirror dark grey. The mirror's point (x, y) sends its
// light to u = xi(rho) x / rho across the edge.
GreyImage KnifeEdgeImage(const RadialSurface& surface, ExtReal innerRadius, const KnifeSetup& setup,
                         int size);

// The grey level of the ground outside the mirror and in its hole.
inline constexpr std::uint8_t kImageGround = 40;
