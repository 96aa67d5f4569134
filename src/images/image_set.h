// The pictures of one run: the knife-edge image at each knife position, the
// Ronchigram and the star-test panel, each of the measured mirror beside its
// reference surface, from the profile and the test set-up as plain numbers.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "images/image_panel.h"
#include "images/knife_image.h"
#include "model/optical_units.h"
#include "numerics/ext_real.h"

// The mirror and its test, in the frame of the readings (axial positions from
// the surface at the inner radius, towards the centre of curvature).
struct MirrorImageInputs {
  std::vector<ExtReal> r;        // the radial grid, mm, from the inner radius to the outer one
  std::vector<ExtReal> z;        // the measured height at each r, mm
  std::vector<ExtReal> errorMm;  // the surface minus the reference at each r, mm
  ExtReal innerRadius = 0.0L;    // mm
  // The reference surface: a conic of this vertex radius and conic constant,
  // its vertex at referenceZ0; the best-fit parabola is conic -1.
  ExtReal referenceRadius = 0.0L;
  ExtReal referenceConic = -1.0L;
  ExtReal referenceZ0 = 0.0L;
  std::string referenceName = "parabola";  // its label in the pictures
  bool movingSource = true;
  ExtReal sourceZ = 0.0L;           // a fixed source's axial position, mm
  std::vector<ExtReal> zoneRadius;  // mm
  // Each zone's knife-edge reading, mm: the Foucault test's own readings; for
  // the caustic tests, which read the zone's centre of curvature instead,
  // leave it empty and the measured surface's null at each zone is used.
  std::vector<ExtReal> zoneReading;
  ExtReal focalRatio = 0.0L;  // f / D, for the captions
  ExtReal wavelengthMm = kWavelengthMm;
};

// What the tester asks to see.
struct ImageRequest {
  // (axial position L, lateral offset K) of each knife position, mm; none:
  // each zone's own reading with the edge on the axis.
  std::vector<std::pair<ExtReal, ExtReal>> knives;
  // The knife-edge pictures in wave optics (a point source, the diffraction
  // at the edge) instead of geometric optics with the source's width.
  bool waveOptics = false;
  ExtReal sourceWidth = 0.05L;  // slit width (or pinhole diameter), mm
  SourceShape source = SourceShape::slit;
  KnifeSide side = KnifeSide::left;
  ExtReal gratingLpi = 100.0L;
  // The grating's distance from the centre of curvature of the reference,
  // mm, negative inside; none: inside by 2 R p / D, which shows about four
  // bands across a sphere.
  std::optional<ExtReal> ronchiOffset;
  bool clearCentre = false;
  ExtReal defocusWaves = 4.0L;  // W20 of the star test's intra- and extra-focal images
  int size = 200;               // pixels across each picture of the mirror
};

// Every picture: "knife-NN.png" for each knife position, "ronchi.png" and
// "star-test.png", each encoded as PNG with its caption. Inputs with fewer
// than two radii give none.
std::vector<ImagePanel> MakeImagePanels(const MirrorImageInputs& inputs,
                                        const ImageRequest& request);
