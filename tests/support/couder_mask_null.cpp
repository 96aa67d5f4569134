// A Foucault test through a Couder mask, by Fourier optics on the rows of the
// pupil.
#include "support/couder_mask_null.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <stdexcept>
#include <vector>

#include "images/row_fft.h"

namespace {

// The simulation's accuracy is set by its sampling, far above the rounding of
// a double, so its transforms run in double; the phases, which subtract two
// path lengths of some metres, are formed in extended precision first.
using Complex = std::complex<double>;

constexpr ExtReal kWavelength = 0.00055L;  // mm
constexpr ExtReal kStep = 0.5L;            // pupil sampling, mm
constexpr int kSupersample = 4;            // per cell side, for the openings' edges

bool InOpening(const MaskZone& zone, ExtReal x, ExtReal y) {
  const ExtReal r = std::sqrt(x * x + y * y);
  if (r <= zone.r1 || r >= zone.r2) return false;
  return std::fabs(y) <= std::fabs(x) * std::tan(zone.halfAngle);
}

// The fraction of the cell about (x, y) inside an opening.
double Coverage(const MaskZone& zone, ExtReal x, ExtReal y) {
  int inside = 0;
  for (int i = 0; i < kSupersample; ++i) {
    for (int j = 0; j < kSupersample; ++j) {
      const ExtReal dx = ((ExtReal(i) + 0.5L) / kSupersample - 0.5L) * kStep;
      const ExtReal dy = ((ExtReal(j) + 0.5L) / kSupersample - 0.5L) * kStep;
      if (InOpening(zone, x + dx, y + dy)) ++inside;
    }
  }
  return double(inside) / double(kSupersample * kSupersample);
}

std::size_t RowLength(const MirrorShape& mirror) {
  std::size_t n = 1;
  while (ExtReal(n) * kStep < 4.0L * mirror.outerRadius) n <<= 1;
  return n;
}

// The openings sampled once: for each row across the knife-edge, the cells that
// let light through, with their amplitude, radius and surface height.
struct Cell {
  std::size_t j;
  double amplitude;
  ExtReal r2;  // squared radius
  ExtReal z;   // surface height
};
struct Pupil {
  std::size_t n = 0;
  std::vector<std::vector<Cell>> rows;
  double total = 0.0;  // light of both openings with no knife
};

Pupil SamplePupil(const MirrorShape& mirror, const MaskZone& zone) {
  Pupil pupil;
  pupil.n = RowLength(mirror);
  const ExtReal yMax = zone.r2 * std::sin(zone.halfAngle) + kStep;
  const int rows = int(std::ceil(yMax / kStep));
  for (int i = -rows; i <= rows; ++i) {
    const ExtReal y = ExtReal(i) * kStep;
    std::vector<Cell> cells;
    for (std::size_t j = 0; j < pupil.n; ++j) {
      const ExtReal x = (ExtReal(j) - ExtReal(pupil.n) / 2.0L + 0.5L) * kStep;
      const double amplitude = Coverage(zone, x, y);
      if (amplitude == 0.0) continue;
      const ExtReal r = std::sqrt(x * x + y * y);
      cells.push_back({j, amplitude, r * r, SurfaceHeight(mirror, r)});
      pupil.total += amplitude * amplitude;
    }
    if (!cells.empty()) pupil.rows.push_back(std::move(cells));
  }
  return pupil;
}

double Balance(const Pupil& pupil, ExtReal d) {
  const std::size_t n = pupil.n;
  const ExtReal k = 2.0L * std::numbers::pi_v<ExtReal> / kWavelength;
  const ExtReal turn = 2.0L * std::numbers::pi_v<ExtReal>;
  double positive = 0.0;
  double negative = 0.0;
  std::vector<Complex> row(n);
  for (const std::vector<Cell>& cells : pupil.rows) {
    std::fill(row.begin(), row.end(), Complex(0.0, 0.0));
    for (const Cell& c : cells) {
      const ExtReal axial = d - c.z;
      const ExtReal path = 2.0L * (std::sqrt(c.r2 + axial * axial) - d);
      row[c.j] = std::polar(c.amplitude, double(std::fmod(k * path, turn)));
    }
    // The knife-edge keeps one half of the spatial frequencies across it, the
    // frequency on the edge itself (and the row's Nyquist term) half.
    Fft(row, false);
    row[0] *= 0.5;
    row[n / 2] *= 0.5;
    for (std::size_t j = n / 2 + 1; j < n; ++j) row[j] = 0.0;
    Fft(row, true);
    const double scale = 1.0 / double(n);
    for (std::size_t j = 0; j < n; ++j) {
      const double intensity = std::norm(row[j] * scale);
      if (j >= n / 2) {
        positive += intensity;
      } else {
        negative += intensity;
      }
    }
  }
  return (positive - negative) / pupil.total;
}

}  // namespace

double KnifeEdgeBalance(const MirrorShape& mirror, const MaskZone& zone, ExtReal d) {
  return Balance(SamplePupil(mirror, zone), d);
}

ExtReal KnifeEdgeNull(const MirrorShape& mirror, const MaskZone& zone) {
  const Pupil pupil = SamplePupil(mirror, zone);
  // Bracket the null about the zone's geometric readings, widening until the
  // balance changes sign.
  const ExtReal inner = ExactReadings(mirror, TestKind::foucault, 0.0L, zone.r1).capX;
  const ExtReal outer = ExactReadings(mirror, TestKind::foucault, 0.0L, zone.r2).capX;
  ExtReal lo = std::fmin(inner, outer);
  ExtReal hi = std::fmax(inner, outer);
  double fLo = Balance(pupil, lo);
  double fHi = Balance(pupil, hi);
  for (ExtReal widen = 1.0L; (fLo > 0.0) == (fHi > 0.0); widen *= 2.0L) {
    if (widen > 1000.0L) throw std::runtime_error("no knife-edge null found");
    lo -= widen;
    hi += widen;
    fLo = Balance(pupil, lo);
    fHi = Balance(pupil, hi);
  }
  // Regula falsi with the Illinois halving, so that neither end sticks.
  int side = 0;
  ExtReal d = lo;
  for (int i = 0; i < 100 && hi - lo > 1e-6L; ++i) {
    d = (lo * ExtReal(fHi) - hi * ExtReal(fLo)) / ExtReal(fHi - fLo);
    const double f = Balance(pupil, d);
    if (f == 0.0) return d;
    if ((f > 0.0) == (fHi > 0.0)) {
      hi = d;
      fHi = f;
      if (side == 1) fLo *= 0.5;
      side = 1;
    } else {
      lo = d;
      fLo = f;
      if (side == -1) fHi *= 0.5;
      side = -1;
    }
    if (std::fabs(f) < 1e-12) return d;
  }
  return d;
}
