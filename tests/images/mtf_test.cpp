#include "images/mtf.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

// The area common to two circles of radii r1 and r2 whose centres lie d apart.
double LensArea(double r1, double r2, double d) {
  if (d >= r1 + r2) return 0.0;
  if (d <= std::fabs(r1 - r2)) return std::numbers::pi * std::pow(std::min(r1, r2), 2);
  const double a1 = std::acos((d * d + r1 * r1 - r2 * r2) / (2.0 * d * r1));
  const double a2 = std::acos((d * d + r2 * r2 - r1 * r1) / (2.0 * d * r2));
  const double k = std::sqrt((-d + r1 + r2) * (d + r1 - r2) * (d - r1 + r2) * (d + r1 + r2));
  return r1 * r1 * a1 + r2 * r2 * a2 - 0.5 * k;
}

// O'Neill's annular transfer function: the overlap of two annuli shifted by
// 2 s, by inclusion and exclusion of the lens areas of their circles, over
// the annulus's area.
double ONeillTransfer(double eps, double s) {
  const double d = 2.0 * s;
  const double overlap =
      LensArea(1.0, 1.0, d) - 2.0 * LensArea(1.0, eps, d) + LensArea(eps, eps, d);
  return overlap / (std::numbers::pi * (1.0 - eps * eps));
}

// W = w40 rho^4 + w20 rho^2 sampled finely enough that its linear
// interpolation is exact to far below the tolerances.
RadialWavefront Spherical(ExtReal w40, ExtReal eps, int samples, ExtReal w20 = 0.0L) {
  RadialWavefront w;
  for (int i = 0; i <= samples; ++i) {
    const ExtReal rho = eps + (1.0L - eps) * ExtReal(i) / ExtReal(samples);
    const ExtReal rho2 = rho * rho;
    w.rho.push_back(rho);
    w.waves.push_back(w40 * rho2 * rho2 + w20 * rho2);
  }
  w.rho.back() = 1.0L;
  return w;
}

constexpr double kAnalyticTolerance = 1e-4;

TEST(OpticalTransfer, PerfectAnnulusFollowsONeill) {
  for (double eps : {0.0, 0.25, 0.5}) {
    double worst = 0.0;
    double where = 0.0;
    for (int i = 0; i <= 200; ++i) {
      const double s = i / 200.0;
      const double got = double(OpticalTransfer(PerfectWavefront(ExtReal(eps)), ExtReal(s)));
      const double error = std::fabs(got - ONeillTransfer(eps, s));
      if (error > worst) {
        worst = error;
        where = s;
      }
    }
    EXPECT_LT(worst, kAnalyticTolerance) << "epsilon " << eps << ", worst at s = " << where;
  }
}

// A sampled flat wavefront takes the aberrated path through the y integral
// and must give the same curve.
TEST(OpticalTransfer, SampledFlatWavefrontFollowsONeill) {
  for (double eps : {0.0, 0.25, 0.5}) {
    RadialWavefront flat = Spherical(0.0L, ExtReal(eps), 20);
    flat.waves[3] = 1e-30L;  // not exactly flat, so the phase is integrated
    for (double s : {0.05, 0.2, 0.37, 0.5, 0.74, 0.9, 0.99}) {
      EXPECT_NEAR(double(OpticalTransfer(flat, ExtReal(s))), ONeillTransfer(eps, s),
                  kAnalyticTolerance)
          << "epsilon " << eps << ", s " << s;
    }
  }
}

// A quarter wave P-V of primary spherical aberration balanced by defocus at
// the paraxial focus, W = rho^4 - rho^2: the published MTF at two
// frequencies, and the Strehl ratio that the curve implies, 0.8003. The same
// P-V unbalanced, W = rho^4 / 4, has the same RMS and Strehl ratio but more
// contrast at these frequencies.
TEST(OpticalTransfer, QuarterWaveSphericalAberration) {
  const RadialWavefront balanced = Spherical(1.0L, 0.0L, 4000, -1.0L);
  EXPECT_NEAR(double(balanced.PeakToValley()), 0.25, 1e-6);
  EXPECT_NEAR(double(OpticalTransfer(balanced, 0.1L)), 0.7813, 1e-4);
  EXPECT_NEAR(double(OpticalTransfer(balanced, 0.4L)), 0.3738, 1e-4);
  EXPECT_NEAR(double(StrehlOfTransfer(MtfCurve(balanced, 0.01L))), 0.8003, 1e-4);
  const RadialWavefront unbalanced = Spherical(0.25L, 0.0L, 4000);
  EXPECT_NEAR(double(StrehlOfTransfer(MtfCurve(unbalanced, 0.01L))), 0.8003, 1e-4);
  EXPECT_GT(OpticalTransfer(unbalanced, 0.1L), OpticalTransfer(balanced, 0.1L) + 0.03L);
}

// For any wavefront the Strehl ratio from the MTF equals the one from the
// pupil integral |int exp(i 2 pi W) rho drho|^2 / (int rho drho)^2.
TEST(StrehlOfTransfer, EqualsThePupilIntegral) {
  for (double eps : {0.0, 0.3}) {
    RadialWavefront w = Spherical(0.0L, ExtReal(eps), 400);
    for (std::size_t i = 0; i < w.rho.size(); ++i) {
      const ExtReal r = w.rho[i];
      w.waves[i] = 0.15L * std::sin(9.0L * r) - 0.2L * r * r;
    }
    ExtReal re = 0.0L;
    ExtReal im = 0.0L;
    const int n = 20000;
    for (int i = 0; i < n; ++i) {
      const ExtReal r = ExtReal(eps) + (1.0L - ExtReal(eps)) * (ExtReal(i) + 0.5L) / ExtReal(n);
      const ExtReal phase = 2.0L * std::numbers::pi_v<ExtReal> * w.At(r);
      re += std::cos(phase) * r;
      im += std::sin(phase) * r;
    }
    const ExtReal dr = (1.0L - ExtReal(eps)) / ExtReal(n);
    const ExtReal area = (1.0L - ExtReal(eps * eps)) / 2.0L;
    const ExtReal strehl = (re * re + im * im) * dr * dr / (area * area);
    EXPECT_NEAR(double(StrehlOfTransfer(MtfCurve(w, 0.02L))), double(strehl), 1e-3)
        << "epsilon " << eps;
  }
}

TEST(ContrastLoss, IsZeroForAPerfectMirrorAndGrowsWithAberration) {
  EXPECT_NEAR(double(ContrastLoss(PerfectWavefront(0.3L), 0.2L)), 0.0, 1e-12);
  const ExtReal small = ContrastLoss(Spherical(0.1L, 0.0L, 400), 0.5L);
  const ExtReal large = ContrastLoss(Spherical(0.3L, 0.0L, 400), 0.5L);
  EXPECT_GT(small, 0.0L);
  EXPECT_GT(large, small);
}

// The trials' form, with rules shared among wavefronts of different P-V (and
// so different node counts), gives the bits of the form that makes its own.
TEST(QuotedContrastLosses, SharedRulesGiveTheSameBits) {
  TransferRules rules;
  for (ExtReal w40 : {0.0L, 0.1L, 1.3L, 0.1L, 2.6L}) {
    for (ExtReal eps : {0.0L, 0.25L}) {
      const RadialWavefront w = Spherical(w40, eps, 200, -w40);
      const ContrastLosses own = QuotedContrastLosses(w);
      const ContrastLosses shared = QuotedContrastLosses(w, rules);
      EXPECT_EQ(shared.s02, own.s02) << "w40 " << double(w40) << ", epsilon " << double(eps);
      EXPECT_EQ(shared.s05, own.s05) << "w40 " << double(w40) << ", epsilon " << double(eps);
      EXPECT_EQ(own.s02, ContrastLoss(w, kContrastLowS));
      EXPECT_EQ(own.s05, ContrastLoss(w, kContrastHighS));
    }
  }
}

}  // namespace
