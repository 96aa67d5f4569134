// Fourier optics on the rows of the pupil, as a knife-edge filters them.
#include "images/wave_knife_image.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

#include "images/row_fft.h"

namespace {

using Complex = std::complex<double>;

constexpr int kMaxSamples = 1024;
constexpr int kMaxPerPixel = 8;

// The samples per pixel side that keep the pupil's phase sampled above the
// Nyquist rate.
int SamplesPerPixel(const RadialSurface& surface, const KnifeSetup& setup, int size,
                    ExtReal wavelengthMm) {
  const std::vector<ExtReal> xi = RadialMap(surface, setup.sourceZ, setup.knifeZ);
  ExtReal largest = std::fabs(setup.offset);
  for (ExtReal v : xi) largest = std::max(largest, std::fabs(v));
  const ExtReal a = surface.r.back();
  const ExtReal pixel = 2.0L * a / ExtReal(size);
  const ExtReal d = std::fabs(setup.knifeZ - surface.z.front());
  const ExtReal step = largest > 0.0L ? wavelengthMm * d / (2.5L * largest) : pixel;
  // Clamped before the conversion: a knife at the mirror (d = 0) or a ray that
  // never reaches its plane asks for more samples than any picture takes.
  const int most = std::clamp(kMaxSamples / size, 1, kMaxPerPixel);
  if (!(step > 0.0L)) return most;
  const ExtReal m = std::ceil(pixel / step);
  return m >= ExtReal(most) ? most : std::max(1, int(m));
}

// The height at rho by cubic Hermite interpolation of the samples' heights
// and slopes: a phase needs the height to far below a wavelength, and a
// straight line between samples 1 mm apart misses the curvature of a mirror
// of R = 2 m by 1/(8 R), some 60 nm.
ExtReal HeightAt(const RadialSurface& s, ExtReal rho) {
  const std::vector<ExtReal>& r = s.r;
  if (rho <= r.front()) return s.z.front();
  if (rho >= r.back()) return s.z.back();
  const std::size_t hi = std::size_t(std::upper_bound(r.begin(), r.end(), rho) - r.begin());
  const std::size_t lo = hi - 1;
  const ExtReal h = r[hi] - r[lo];
  const ExtReal t = (rho - r[lo]) / h;
  const ExtReal t2 = t * t;
  const ExtReal t3 = t2 * t;
  return (2.0L * t3 - 3.0L * t2 + 1.0L) * s.z[lo] + (t3 - 2.0L * t2 + t) * h * s.slope[lo] +
         (-2.0L * t3 + 3.0L * t2) * s.z[hi] + (t3 - t2) * h * s.slope[hi];
}

}  // namespace

GreyImage WaveKnifeEdgeImage(const RadialSurface& surface, ExtReal innerRadius,
                             const KnifeSetup& setup, int size, ExtReal wavelengthMm) {
  GreyImage image(size, size, kImageGround);
  if (surface.r.size() < 2) return image;
  const int m = SamplesPerPixel(surface, setup, size, wavelengthMm);
  const int samples = size * m;
  const ExtReal a = surface.r.back();
  const ExtReal h = 2.0L * a / ExtReal(samples);
  const std::size_t n = PowerOfTwoAtLeast(std::size_t(std::ceil(4.0L * a / h)));
  const std::size_t first = (n - std::size_t(samples)) / 2;
  const ExtReal s = setup.sourceZ;
  const ExtReal k = setup.knifeZ;
  const ExtReal d = k - surface.z.front();
  const ExtReal waveNumber = 2.0L * std::numbers::pi_v<ExtReal> / wavelengthMm;
  const ExtReal turn = 2.0L * std::numbers::pi_v<ExtReal>;
  // The frequency of FFT bin j lands at u = lambda d f_j in the knife's plane.
  const ExtReal binWidth = wavelengthMm * d / (ExtReal(n) * h);
  std::vector<double> keep(n);
  for (std::size_t j = 0; j < n; ++j) {
    const ExtReal f = j < n / 2 ? ExtReal(j) : ExtReal(j) - ExtReal(n);
    ExtReal beyond = f * binWidth - setup.offset;
    if (setup.side == KnifeSide::right) beyond = -beyond;
    keep[j] = beyond > 0.0L ? 1.0 : beyond < 0.0L ? 0.0 : 0.5;
  }
  std::vector<double> sum(std::size_t(size) * std::size_t(size), 0.0);
  std::vector<int> count(sum.size(), 0);
  std::vector<Complex> row(n);
  for (int jy = 0; jy < samples; ++jy) {
    const ExtReal y = (ExtReal(samples) / 2.0L - ExtReal(jy) - 0.5L) * h;
    std::fill(row.begin(), row.end(), Complex(0.0, 0.0));
    bool lit = false;
    for (int ix = 0; ix < samples; ++ix) {
      const ExtReal x = (ExtReal(ix) + 0.5L - ExtReal(samples) / 2.0L) * h;
      const ExtReal rho = std::sqrt(x * x + y * y);
      if (rho > a || rho < innerRadius) continue;
      const ExtReal z = HeightAt(surface, rho);
      const ExtReal toSource = std::sqrt(rho * rho + (s - z) * (s - z));
      const ExtReal toKnife = std::sqrt(rho * rho + (k - z) * (k - z));
      const ExtReal path = toSource + toKnife - (s - surface.z.front()) - d;
      row[first + std::size_t(ix)] = std::polar(1.0, double(std::fmod(waveNumber * path, turn)));
      lit = true;
    }
    if (!lit) continue;
    Fft(row, false);
    for (std::size_t j = 0; j < n; ++j) row[j] *= keep[j];
    Fft(row, true);
    const double scale = 1.0 / double(n);
    const int py = jy / m;
    for (int ix = 0; ix < samples; ++ix) {
      const ExtReal x = (ExtReal(ix) + 0.5L - ExtReal(samples) / 2.0L) * h;
      const ExtReal rho = std::sqrt(x * x + y * y);
      if (rho > a || rho < innerRadius) continue;
      const std::size_t p = std::size_t(py) * std::size_t(size) + std::size_t(ix / m);
      sum[p] += std::norm(row[first + std::size_t(ix)] * scale);
      ++count[p];
    }
  }
  for (std::size_t p = 0; p < sum.size(); ++p) {
    if (count[p] > 0) image.pixels[p] = GreyLevel(sum[p] / double(count[p]));
  }
  return image;
}
