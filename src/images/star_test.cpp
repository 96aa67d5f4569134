// The defocused and focused star images by the Hankel transform of the pupil.
#include "images/star_test.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <numbers>

#include "images/gauss_legendre.h"

namespace {

constexpr ExtReal kPi = std::numbers::pi_v<ExtReal>;

// pi/2 in two parts: the first 33 bits, whose products with a whole k below
// 2^31 are exact, and the rest to double precision.
constexpr ExtReal kHalfPiHead = 1.57079632673412561417e+00L;
constexpr ExtReal kHalfPiTail = 6.07710050650619224932e-11L;
constexpr ExtReal kTwoOverPi = 0.636619772367581343075535053490057448L;

// cos x, sin x for 0 <= x < 2^30, reduced to |r| <= pi/4 here: the
// library's extended-precision functions reduce a larger argument by a
// multi-word method that costs ten times the evaluation, and J0 takes
// millions of them per picture.
void CosSin(ExtReal x, ExtReal& c, ExtReal& s) {
  // x >= 0: the nearest whole number by truncation, which costs far less
  // than the library's rounding with its mode switch.
  const ExtReal k = ExtReal(static_cast<long long>(x * kTwoOverPi + 0.5L));
  const ExtReal r = (x - k * kHalfPiHead) - k * kHalfPiTail;
  const ExtReal cr = std::cos(r);
  const ExtReal sr = std::sin(r);
  switch (static_cast<long long>(k) & 3) {
    case 0:
      c = cr;
      s = sr;
      break;
    case 1:
      c = -sr;
      s = cr;
      break;
    case 2:
      c = -cr;
      s = -sr;
      break;
    default:
      c = sr;
      s = -cr;
      break;
  }
}

ExtReal Cos(ExtReal x) {
  ExtReal c = 0.0L;
  ExtReal s = 0.0L;
  CosSin(std::fabs(x), c, s);
  return c;
}

constexpr int kSteps = 40;

// cos(k pi / kSteps) for k < kSteps / 2, the nodes of the trapezoid rule;
// built once, read only after.
const std::array<ExtReal, kSteps / 2>& TrapezoidCosines() {
  static const std::array<ExtReal, kSteps / 2> table = [] {
    std::array<ExtReal, kSteps / 2> t{};
    for (int k = 0; k < kSteps / 2; ++k) {
      t[std::size_t(k)] = std::cos(kPi * ExtReal(k) / ExtReal(kSteps));
    }
    return t;
  }();
  return table;
}

// The power series sum (-x^2/4)^k / k!^2, for x below 12, where its largest
// term stays under 10^4 and the cancellation costs four of the 19 digits.
ExtReal SeriesJ0(ExtReal x) {
  const ExtReal q = -(x * x) / 4.0L;
  ExtReal term = 1.0L;
  ExtReal sum = 1.0L;
  for (int k = 1; k < 80; ++k) {
    term *= q / (ExtReal(k) * ExtReal(k));
    sum += term;
    if (std::fabs(term) < 1e-22L) break;
  }
  return sum;
}

ExtReal TrapezoidJ0(ExtReal x) {
  // cos(x cos t) is even about t = pi/2, so the nodes k and N - k give the
  // same value: the rule is (cos x + 1 + 2 sum_{k < N/2} f_k) / N, the ends
  // t = 0 and pi (half weight each) giving cos x, the middle t = pi/2 giving 1.
  const std::array<ExtReal, kSteps / 2>& nodes = TrapezoidCosines();
  ExtReal sum = 0.5L * (Cos(x) + 1.0L);
  for (int k = 1; k < kSteps / 2; ++k) sum += Cos(x * nodes[std::size_t(k)]);
  return sum * 2.0L / ExtReal(kSteps);
}

ExtReal HankelJ0(ExtReal x) {
  ExtReal p = 1.0L;
  ExtReal q = 0.0L;
  ExtReal b = 1.0L;
  for (int k = 1; k < 60; ++k) {
    const ExtReal odd = ExtReal(2 * k - 1);
    const ExtReal next = b * (-(odd * odd)) / (8.0L * ExtReal(k) * x);
    if (std::fabs(next) > std::fabs(b)) break;  // the asymptotic series starts to diverge
    b = next;
    // b_k enters P (even k) or Q (odd k) with the sign (-1)^(k/2).
    const bool plus = (k / 2) % 2 == 0;
    if (k % 2 == 0) {
      p += plus ? b : -b;
    } else {
      q += plus ? b : -b;
    }
    if (std::fabs(b) < 1e-21L) break;
  }
  // cos(x - pi/4) = (cos x + sin x) / sqrt 2, sin(x - pi/4) = (sin x - cos x) / sqrt 2.
  ExtReal c = 0.0L;
  ExtReal s = 0.0L;
  CosSin(x, c, s);
  const ExtReal cosChi = (c + s) / std::numbers::sqrt2_v<ExtReal>;
  const ExtReal sinChi = (s - c) / std::numbers::sqrt2_v<ExtReal>;
  return std::sqrt(2.0L / (kPi * x)) * (p * cosChi - q * sinChi);
}

int NodeCount(const RadialWavefront& wavefront, ExtReal w20, ExtReal uMax) {
  const ExtReal cycles = 2.0L * std::fabs(w20) + wavefront.PeakToValley() + uMax / (2.0L * kPi);
  return int(std::clamp(48.0L + 12.0L * std::ceil(cycles), 64.0L, 2048.0L));
}

}  // namespace

ExtReal BesselJ0Any(ExtReal x) {
  x = std::fabs(x);
  if (x < 12.0L) return SeriesJ0(x);
  return x < 25.0L ? TrapezoidJ0(x) : HankelJ0(x);
}

std::vector<ExtReal> StarTestProfile(const RadialWavefront& wavefront, ExtReal w20,
                                     const std::vector<ExtReal>& u) {
  const ExtReal eps = wavefront.Obstruction();
  ExtReal uMax = 0.0L;
  for (ExtReal v : u) uMax = std::max(uMax, std::fabs(v));
  const GaussLegendreRule rule = MakeGaussLegendreRule(NodeCount(wavefront, w20, uMax));
  const ExtReal half = (1.0L - eps) / 2.0L;
  const ExtReal mid = (1.0L + eps) / 2.0L;
  const ExtReal scale = 2.0L / (1.0L - eps * eps) * half;
  std::vector<ExtReal> rho(rule.nodes.size());
  std::vector<std::complex<ExtReal>> pupil(rule.nodes.size());
  for (std::size_t j = 0; j < rule.nodes.size(); ++j) {
    rho[j] = mid + half * rule.nodes[j];
    const ExtReal phase = 2.0L * kPi * (wavefront.At(rho[j]) + w20 * rho[j] * rho[j]);
    pupil[j] = std::polar(rule.weights[j] * rho[j], phase);
  }
  std::vector<ExtReal> intensity;
  intensity.reserve(u.size());
  for (ExtReal v : u) {
    std::complex<ExtReal> sum = 0.0L;
    for (std::size_t j = 0; j < rho.size(); ++j) sum += pupil[j] * BesselJ0Any(v * rho[j]);
    sum *= scale;
    intensity.push_back(std::norm(sum));
  }
  return intensity;
}

ExtReal DefocusWaves(ExtReal travelMm, ExtReal focalRatio, ExtReal wavelengthMm) {
  return travelMm / (8.0L * focalRatio * focalRatio * wavelengthMm);
}

ExtReal StarImageExtent(ExtReal w20) {
  const ExtReal shadow = 4.0L * kPi * std::fabs(w20);
  return shadow > 0.0L ? shadow * 1.15L + 8.0L : 20.0L;
}

GreyImage StarImage(const std::vector<ExtReal>& profile, ExtReal uMax, int size, bool logStretch) {
  GreyImage image(size, size, 0);
  if (profile.size() < 2 || !(uMax > 0.0L)) return image;
  const ExtReal peak = *std::max_element(profile.begin(), profile.end());
  if (!(peak > 0.0L)) return image;
  const ExtReal step = uMax / ExtReal(profile.size() - 1);
  const ExtReal pixel = 2.0L * uMax / ExtReal(size);
  for (int j = 0; j < size; ++j) {
    const ExtReal y = (ExtReal(size) / 2.0L - ExtReal(j) - 0.5L) * pixel;
    for (int i = 0; i < size; ++i) {
      const ExtReal x = (ExtReal(i) + 0.5L - ExtReal(size) / 2.0L) * pixel;
      const ExtReal t = std::sqrt(x * x + y * y) / step;
      if (t >= ExtReal(profile.size() - 1)) continue;
      const std::size_t k = std::size_t(t);
      const ExtReal f = t - ExtReal(k);
      const ExtReal value = (profile[k] + (profile[k + 1] - profile[k]) * f) / peak;
      double level = 0.0;
      if (logStretch) {
        level = value > 1e-4L ? double(1.0L + std::log10(value) / 4.0L) : 0.0;
      } else {
        level = value > 0.0L ? double(std::sqrt(value)) : 0.0;
      }
      image.At(i, j) = GreyLevel(level);
    }
  }
  return image;
}
