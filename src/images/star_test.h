// The star test: the image of a point source near focus, inside and outside
// it by W20 waves of defocus, and at focus, for a rotationally symmetric
// wavefront over the annular pupil.
#pragma once

#include <vector>

#include "images/grey_image.h"
#include "images/radial_wavefront.h"
#include "numerics/ext_real.h"

// J0(x) for any x >= 0 (the far field's tables end at 20): below 12 the
// power series; from 12 to 25 the trapezoid rule with 40 steps on J0(x) = (1/pi) int_0^pi cos(x cos
// t) dt, which for a periodic integrand errs by about 2 J80(x), far below the last bit; from 25 on
// Hankel's asymptotic series, summed until its terms fall below 1e-21 of the leading one. Negative
// x gives J0(|x|).
ExtReal BesselJ0Any(ExtReal x);

// The intensity at the normalised radius u of the image plane (u = 2 pi a r /
// (lambda f); the first dark ring of a perfect unobstructed mirror at 3.83),
// relative to a perfect mirror's centre at focus:
//   I(u) = |2 / (1 - e^2) int_e^1 exp(i 2 pi [W(rho) + w20 rho^2]) J0(u rho) rho drho|^2
// by Gauss-Legendre quadrature over e .. 1 with enough nodes for the
// oscillations of the defocus, the wavefront and J0 up to uMax.
std::vector<ExtReal> StarTestProfile(const RadialWavefront& wavefront, ExtReal w20,
                                     const std::vector<ExtReal>& u);

// The defocus in waves of a focuser travel delta (mm) for a mirror of focal
// ratio N at wavelength lambda (mm): W20 = delta / (8 N^2 lambda).
ExtReal DefocusWaves(ExtReal travelMm, ExtReal focalRatio, ExtReal wavelengthMm);

// The radius in u out to which an image at w20 waves of defocus is drawn: the
// geometric shadow 4 pi |w20| and a margin for the diffraction around it
// (20 at focus, a few rings).
ExtReal StarImageExtent(ExtReal w20);

// A round image `size` pixels square of the radial profile I(u) sampled at
// u_k = k uMax / (n - 1), linear between samples: with logStretch, 1 +
// log10(I / peak) / 4 (four decades), else sqrt(I / peak), peak the largest
// sample.
GreyImage StarImage(const std::vector<ExtReal>& profile, ExtReal uMax, int size, bool logStretch);
