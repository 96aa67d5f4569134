// Spinning the radial wavefront into the square grid.
#include "exports/wft_export.h"

#include <charconv>
#include <cmath>
#include <vector>

#include "numerics/linear_interpolation.h"
#include "text/format_real.h"

namespace {

constexpr ExtReal kHalfWaveNm = 275.0L;

void AppendValue(std::string& out, double v) {
  char buffer[32];
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::general, 6);
  out.append(buffer, r.ptr);
  out += '\n';
}

// The surface deviation at r of the figures to quote, nm: linear between the
// samples of the profile's grid, as DeviationAt is.
ExtReal QuotedDeviationAt(const RunResults& results, ExtReal r) {
  const std::vector<ProfilePoint>& p = results.profile;
  const std::vector<ExtReal>& d = results.quoted->deviationNm;
  return LinearAt(
      p.size(), [&](std::size_t i) { return p[i].r; }, [&](std::size_t i) { return d[i]; }, r);
}

}  // namespace

std::string WftExport(const RunResults& results, WftReference reference) {
  const bool quoted = reference == WftReference::quoted && results.quoted &&
                      !results.profile.empty() &&
                      results.quoted->deviationNm.size() == results.profile.size();
  const int n = kWftGridSize;
  const int centre = (n - 1) / 2;
  const ExtReal a = results.diameter / 2.0L;
  const ExtReal b = results.hole / 2.0L;
  const ExtReal mmPerPixel = a / ExtReal(kWftPupilPixels);
  std::string out;
  out.reserve(std::size_t(n) * std::size_t(n) * 11 + 200);
  out += std::to_string(n) + "\n" + std::to_string(n) + "\n";
  // The file's first row is the top of the picture: internal row n - 1.
  for (int row = n - 1; row >= 0; --row) {
    for (int col = 0; col < n; ++col) {
      const ExtReal dx = ExtReal(col - centre);
      const ExtReal dy = ExtReal(row - centre);
      const ExtReal r = std::sqrt(dx * dx + dy * dy) * mmPerPixel;
      if (r > a || r < b) {
        out += "0\n";
        continue;
      }
      // Wavefront in waves: 2 e / 550 nm = e / 275 nm.
      const ExtReal e = quoted ? QuotedDeviationAt(results, r) : DeviationAt(results, r);
      double v = static_cast<double>(e / kHalfWaveNm);
      if (v == 0.0) v = 1e-9;
      AppendValue(out, v);
    }
  }
  const std::string c = std::to_string(centre);
  const std::string p = std::to_string(kWftPupilPixels);
  out += "outside ellipse " + c + " " + c + " " + p + " " + p + "\n";
  if (b > 0.0L) {
    const std::string h = FormatReal(b / mmPerPixel, 0, 2);
    out += "obstruction ellipse " + c + " " + c + " " + h + " " + h + "\n";
  }
  out += "DIAM " + FormatReal(results.diameter, 0, 3) + "\n";
  const ExtReal roc = quoted ? results.quoted->vertexRadius : results.figures.curvatureRadius;
  out += "ROC " + FormatReal(roc, 0, 3) + "\n";
  out += "Lambda 550\n";
  out += "Do Not use null1\n";
  out += "nulled\n";
  return out;
}
