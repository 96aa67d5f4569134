// The knife-edge image in wave optics: the diffraction ring where the knife
// cuts and the shading of errors far below a quarter wave, which the
// geometric image (rays and the source's size) cannot show.
#pragma once

#include "images/grey_image.h"
#include "images/knife_image.h"
#include "images/radial_map.h"

// The image of `surface` lit by a point source at setup.sourceZ, the knife at
// setup.knifeZ with its edge setup.offset from the axis on setup.side (the
// source's width is not used: the source is a point), `size` pixels square
// over the mirror's diameter, at the wavelength lambda (mm).
//
// The model, scalar diffraction: the pupil carries the phase of the path from
// the source to the surface and on to the knife's point on the axis, against
// the sphere about that point (the height between the samples by cubic
// Hermite interpolation of heights and slopes), 2 pi (|P - S| + |P - K| - s - k) / lambda. The
// field in the knife's plane is the pupil's Fourier transform (Fraunhofer at
// the distance d of the knife), the spatial frequency f landing at lateral
// position u = lambda d f; the knife takes away the frequencies on its side
// (the one on the edge itself by half); the eye, focused on the mirror, sees
// the transform back. The straight edge acts on each row across it alone: one
// FFT per row, zero padded to four times the mirror's radius. The pupil is
// sampled finely enough that the largest crossing |xi| of the geometric map
// stays below the Nyquist frequency (step <= lambda d / (2.5 max |xi|)), at
// most 8 samples to a pixel side and 1024 across, and each pixel is the mean
// of its samples' intensities. The intensity with no knife is 1; the level is
// that intensity, clamped to 1 where the ring brightens past it.
GreyImage WaveKnifeEdgeImage(const RadialSurface& surface, ExtReal innerRadius,
                             const KnifeSetup& setup, int size, ExtReal wavelengthMm);
