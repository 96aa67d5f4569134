// The star test against closed forms and an independent Bessel function.
#include "images/star_test.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

TEST(BesselJ0Any, MatchesTheLibraryBeyondTheTables) {
  double worst = 0.0, where = 0.0;
  for (int i = 0; i <= 40000; ++i) {
    const double x = i * 0.0125;
    const double error = std::fabs(double(BesselJ0Any(x)) - std::cyl_bessel_j(0.0, x));
    if (error > worst) {
      worst = error;
      where = x;
    }
  }
  // The reference takes x as a double: past x = 100 its own error grows to
  // about 1e-13.
  EXPECT_LT(worst, 1e-12) << "worst at x = " << where;
}

RadialWavefront Sampled(ExtReal eps, ExtReal w40) {
  RadialWavefront w;
  for (int i = 0; i <= 2000; ++i) {
    const ExtReal rho = eps + (1.0L - eps) * ExtReal(i) / 2000.0L;
    w.rho.push_back(rho);
    w.waves.push_back(w40 * rho * rho * rho * rho);
  }
  return w;
}

// On the axis the defocused image's intensity is [sin(pi W20 (1 - e^2)) /
// (pi W20 (1 - e^2))]^2.
TEST(StarTestProfile, OnAxisIntensityOfDefocus) {
  for (double eps : {0.0, 0.3}) {
    for (double w20 : {0.25, 0.5, 1.3, 4.0, -2.7}) {
      const double x = std::numbers::pi * w20 * (1.0 - eps * eps);
      const double expected = std::pow(std::sin(x) / x, 2);
      const ExtReal got = StarTestProfile(PerfectWavefront(ExtReal(eps)), ExtReal(w20), {0.0L})[0];
      EXPECT_NEAR(double(got), expected, 1e-6) << "eps " << eps << ", W20 " << w20;
    }
  }
}

// Off the axis, for a full perfect pupil, Lommel's series: with y = 4 pi W20
// and v the radius, I = (2/y)^2 (U1^2 + U2^2), U_n = sum_s (-1)^s (y/v)^(n+2s)
// J_(n+2s)(v), converging for y < v.
TEST(StarTestProfile, LommelSeriesOffTheAxis) {
  const double w20 = 0.5;
  const double y = 4.0 * std::numbers::pi * w20;
  for (double v : {7.0, 9.5, 14.0, 22.0}) {
    double u1 = 0.0, u2 = 0.0;
    for (int s = 0; s < 60; ++s) {
      const double sign = s % 2 == 0 ? 1.0 : -1.0;
      u1 += sign * std::pow(y / v, 1 + 2 * s) * std::cyl_bessel_j(1.0 + 2 * s, v);
      u2 += sign * std::pow(y / v, 2 + 2 * s) * std::cyl_bessel_j(2.0 + 2 * s, v);
    }
    const double expected = std::pow(2.0 / y, 2) * (u1 * u1 + u2 * u2);
    const ExtReal got = StarTestProfile(PerfectWavefront(0.0L), ExtReal(w20), {ExtReal(v)})[0];
    EXPECT_NEAR(double(got), expected, 1e-6) << "v " << v;
  }
}

TEST(StarTestProfile, IntraEqualsExtraOnlyForAPerfectMirror) {
  std::vector<ExtReal> u;
  for (int k = 0; k <= 60; ++k) u.push_back(ExtReal(k) * 0.8L);
  const std::vector<ExtReal> in = StarTestProfile(PerfectWavefront(0.2L), -3.0L, u);
  const std::vector<ExtReal> out = StarTestProfile(PerfectWavefront(0.2L), 3.0L, u);
  for (std::size_t k = 0; k < u.size(); ++k) EXPECT_NEAR(double(in[k]), double(out[k]), 1e-12);
  const RadialWavefront sa = Sampled(0.0L, 0.5L);
  const std::vector<ExtReal> saIn = StarTestProfile(sa, -3.0L, u);
  const std::vector<ExtReal> saOut = StarTestProfile(sa, 3.0L, u);
  double largest = 0.0;
  double peak = 0.0;
  for (std::size_t k = 0; k < u.size(); ++k) {
    largest = std::max(largest, std::fabs(double(saIn[k] - saOut[k])));
    peak = std::max(peak, double(saIn[k]));
  }
  EXPECT_GT(largest, 0.2 * peak);
}

// The light in the image plane is the light through the pupil:
// int_0^inf I u du = 2 / (1 - e^2), here to the share beyond u = 200
// (about 2 / (pi 200) of it for a sharp-edged pupil).
TEST(StarTestProfile, ConservesEnergy) {
  for (double eps : {0.0, 0.3}) {
    const int n = 2000;
    const ExtReal uMax = 200.0L;
    std::vector<ExtReal> u;
    for (int k = 0; k <= n; ++k) u.push_back(uMax * ExtReal(k) / ExtReal(n));
    const std::vector<ExtReal> i = StarTestProfile(Sampled(ExtReal(eps), 0.3L), 2.0L, u);
    ExtReal sum = 0.0L;
    for (int k = 1; k <= n; ++k) {
      sum +=
          (i[std::size_t(k - 1)] * u[std::size_t(k - 1)] + i[std::size_t(k)] * u[std::size_t(k)]) /
          2.0L * (uMax / ExtReal(n));
    }
    EXPECT_NEAR(double(sum), 2.0 / (1.0 - eps * eps), 0.01 * 2.0 / (1.0 - eps * eps))
        << "eps " << eps;
  }
}

TEST(DefocusWaves, FollowsFocuserTravel) {
  // delta = 8 N^2 lambda W20: at f/5 one wave is 0.11 mm of travel at 550 nm.
  EXPECT_NEAR(double(DefocusWaves(0.11L, 5.0L, 0.00055L)), 1.0, 1e-12);
}

}  // namespace
