/*
 * Flattens a comparison into one CSV table, with a row for each grid radius of each step. Changes
 * and removals are converted from mm to nm here, while the band is already in nm.
 */
#include "exports/compare_csv.h"

#include "model/optical_units.h"
#include "text/format_real.h"

namespace {

// Writes its own leading comma, so a row's first cells are appended without it.
void Cell(std::string& csv, ExtReal v) {
  csv += ',';
  AppendFormatReal(csv, v, 0, 4);
}

}  // namespace

std::string CompareCsv(const SessionComparison& comparison) {
  std::string csv =
      "step,radius_mm,change_nm,band_p10_nm,band_p90_nm,band_p2_5_nm,band_p97_5_nm,removal_nm\r\n";
  for (const SessionStep& step : comparison.steps) {
    const std::vector<ExtReal>& r = step.change.r;
    // A band that does not match the grid point for point is treated as absent.
    const bool band = step.bandNm.size() == r.size();
    // Sessions are stored from 0 and named from 1: from 0 to 1 is "1-2".
    const std::string name = std::to_string(step.from + 1) + "-" + std::to_string(step.to + 1);
    for (std::size_t i = 0; i < r.size() && i < step.change.change.size(); ++i) {
      csv += name + ',';
      AppendFormatReal(csv, r[i], 0, 3);
      Cell(csv, step.change.change[i] * kNanometresPerMm);
      if (band) {
        Cell(csv, step.bandNm[i].low80);
        Cell(csv, step.bandNm[i].high80);
        Cell(csv, step.bandNm[i].low95);
        Cell(csv, step.bandNm[i].high95);
      } else {
        // Four empty cells keep removal_nm in its column; the comma before it comes from Cell.
        csv += ",,,,";
      }
      // A grid point without a removal value is written as zero, not left empty.
      const ExtReal removal = i < step.removal.removal.size() ? step.removal.removal[i] : 0.0L;
      Cell(csv, removal * kNanometresPerMm);
      csv += "\r\n";
    }
  }
  return csv;
}
