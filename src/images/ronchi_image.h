// The Ronchi image: the mirror seen through a grating of parallel bars near
// its centre of curvature, each point lit where its light crosses the
// grating's plane between two bars.
#pragma once

#include "images/grey_image.h"
#include "images/radial_map.h"

struct RonchiSetup {
  ExtReal sourceZ = 0.0L;    // axial position of the source, mm (the grating's for a moving source)
  ExtReal gratingZ = 0.0L;   // axial position of the grating, mm
  ExtReal period = 0.254L;   // one bar and one gap, mm (25.4 / lines per inch)
  bool clearCentre = false;  // a gap, not a bar, centred on the axis
};

// Whether the grating lets light through at the lateral position u (mm): bars
// half a period wide, parallel to a knife-edge (across u), one centred on the
// axis unless clearCentre. The edges lie at u = (k/2 + 1/4) period.
bool GratingPasses(ExtReal u, const RonchiSetup& setup);

// The Ronchi image of `surface`, `size` pixels square over the mirror's
// diameter, each pixel the share of 3 x 3 points of it that pass (the ground
// and the hole as in the knife-edge image).
GreyImage RonchiImage(const RadialSurface& surface, ExtReal innerRadius, const RonchiSetup& setup,
                      int size);
