// The defocused and focused star images by the Hankel transform of the pupil.
#include "images/star_test.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

#include "images/gauss_legendre.h"

namespace {

constexpr ExtReal kPi = std::numbers::pi_v<ExtReal>;

ExtReal TrapezoidJ0(ExtReal x) {
  // cos(x cos t) is even about t = pi/2, so the nodes k and N - k give the
  // same value: the rule is (cos x + 1 + 2 sum_{k < N/2} f_k) / N, the ends
  // t = 0 and pi (half weight each) giving cos x, the middle t = pi/2 giving 1.
  constexpr int kSteps = 40;
  ExtReal sum = 0.5L * (std::cos(x) + 1.0L);
  for (int k = 1; k < kSteps / 2; ++k) {
    sum += std::cos(x * std::cos(kPi * ExtReal(k) / ExtReal(kSteps)));
  }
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
  const ExtReal chi = x - kPi / 4.0L;
  return std::sqrt(2.0L / (kPi * x)) * (p * std::cos(chi) - q * std::sin(chi));
}

int NodeCount(const RadialWavefront& wavefront, ExtReal w20, ExtReal uMax) {
  const ExtReal cycles = 2.0L * std::fabs(w20) + wavefront.PeakToValley() + uMax / (2.0L * kPi);
  return int(std::clamp(48.0L + 12.0L * std::ceil(cycles), 64.0L, 2048.0L));
}

}  // namespace

ExtReal BesselJ0Any(ExtReal x) {
  x = std::fabs(x);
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
