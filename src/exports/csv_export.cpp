// The profile table. Numbers in the program's one text form, which never
// writes an exponent or a locale's decimal comma.
#include "exports/csv_export.h"

#include "text/format_real.h"

std::string CsvExport(const RunResults& results) {
  const ConfidenceFigures* c = results.confidence ? &*results.confidence : nullptr;
  const bool band = c && c->bandLowNm.size() == results.profile.size() &&
                    c->bandHighNm.size() == results.profile.size();
  std::string csv = "radius_mm,height_mm,deviation_nm";
  if (band) csv += ",band_low_nm,band_high_nm";
  // Last, so that the columns before keep their places: the deviation of the
  // figures to quote (against their reference, the method's error taken out).
  const std::vector<ExtReal>* quoted = results.quoted ? &results.quoted->deviationNm : nullptr;
  if (quoted && quoted->size() != results.profile.size()) quoted = nullptr;
  if (quoted) csv += ",quoted_deviation_nm";
  csv += "\r\n";
  for (std::size_t i = 0; i < results.profile.size(); ++i) {
    const ProfilePoint& p = results.profile[i];
    AppendFormatReal(csv, p.r, 0, 3);
    csv += ',';
    AppendFormatReal(csv, p.z, 0, 9);
    csv += ',';
    AppendFormatReal(csv, p.deviationNm, 0, 4);
    if (band) {
      csv += ',';
      AppendFormatReal(csv, c->bandLowNm[i], 0, 4);
      csv += ',';
      AppendFormatReal(csv, c->bandHighNm[i], 0, 4);
    }
    if (quoted) {
      csv += ',';
      AppendFormatReal(csv, (*quoted)[i], 0, 4);
    }
    csv += "\r\n";
  }
  return csv;
}
