// The modulation transfer function of a rotationally symmetric mirror over its
// annular pupil: the contrast with which it images a sine grating of spatial
// frequency s = nu / nu_c (nu_c = D / (lambda f), the cut-off), against the
// perfect mirror of the same obstruction and the perfect unobstructed one.
#pragma once

#include <vector>

#include "images/radial_wavefront.h"
#include "images/transfer_rules.h"
#include "numerics/ext_real.h"

// The optical transfer function at s in [0, 1]: the autocorrelation of the
// pupil function exp(i 2 pi W) over the annulus epsilon <= rho <= 1, at the
// shift 2 s, over the annulus's area, so 1 at s = 0 and 0 from s = 1 on. For
// a rotationally symmetric W the transfer is real (the overlap of the two
// shifted pupils is symmetric about the line between their centres); it turns
// negative where the contrast is reversed, and the MTF is its magnitude.
//
// The overlap is integrated in x along the shift and y across it, over the
// quadrant x, y >= 0 (the integrand is even in both): x in panels between the
// points where an edge of the overlap changes (s - epsilon, s + epsilon, where
// the outer circle of one pupil meets the obstruction of the other, and
// 1 - s), each with Gauss-Legendre nodes through the substitution
// x = p + (q - p)(1 - cos(pi u)) / 2, which makes the square-root ends of the
// overlap's height smooth; y from the obstruction to the outer circle with
// plain Gauss-Legendre nodes. The node count grows with the wavefront's P-V,
// as the phase difference oscillates faster. The phase term at a node is
// WaveCosine of W(rho1) - W(rho2) in waves, as in a transfer plan's sums.
ExtReal OpticalTransfer(const RadialWavefront& wavefront, ExtReal s);

// The same transfer by the quadrature `rule` of any node count (OpticalTransfer
// takes the one the wavefront's P-V asks for).
ExtReal OpticalTransferByRule(const RadialWavefront& wavefront, const TransferRule& rule,
                              ExtReal s);

struct MtfPoint {
  ExtReal s = 0.0L;
  ExtReal otf = 0.0L;                  // the mirror's transfer, signed; the MTF is |otf|
  ExtReal perfect = 0.0L;              // the perfect mirror with the same obstruction
  ExtReal perfectUnobstructed = 0.0L;  // the perfect mirror without obstruction
};

// The MTF at s = 0, step, 2 step, ..., 1 (step divides 1 into a whole number
// of steps: 0.02 gives 51 points).
std::vector<MtfPoint> MtfCurve(const RadialWavefront& wavefront, ExtReal step);

// The share of the perfect (same obstruction) mirror's contrast that the
// mirror loses at s: 1 - |OTF(s)| / OTF_perfect(s); 0 at and past the
// cut-off.
ExtReal ContrastLoss(const RadialWavefront& wavefront, ExtReal s);

// The two frequencies at which the contrast loss is quoted: detail of five
// and of two periods of lambda / D, where planetary contrast is judged.
inline constexpr ExtReal kContrastLowS = 0.2L;
inline constexpr ExtReal kContrastHighS = 0.5L;

struct ContrastLosses {
  ExtReal s02 = 0.0L;  // ContrastLoss at kContrastLowS
  ExtReal s05 = 0.0L;  // and at kContrastHighS
};

// The contrast loss at the two quoted frequencies alone: two transfers of the
// mirror and two of the flat perfect pupil, not the whole curve, so a trial of
// the confidence statement can afford it.
ContrastLosses QuotedContrastLosses(const RadialWavefront& wavefront);

// The same losses, bit for bit, with the quadrature rules taken from `rules`
// (made there on first use and kept), as the confidence statement's trials
// take them: the rules depend on nothing but the node count.
ContrastLosses QuotedContrastLosses(const RadialWavefront& wavefront, TransferRules& rules);

// The Strehl ratio that the transfer functions imply: the central intensity
// of the image is the integral of the OTF over the frequency plane, so
// S = int OTF s ds / int OTF_perfect s ds over 0 .. 1, here by Simpson's rule
// over the curve's points (an even number of equal steps; a leftover step by
// the trapezoid rule).
ExtReal StrehlOfTransfer(const std::vector<MtfPoint>& curve);
