// The figures to quote on the report page.
#include "report/quoted_section.h"

#include "report/svg_chart.h"
#include "results/quoted_figures_lines.h"
#include "results/verdicts.h"
#include "text/format_real.h"

namespace {

// A figure that rounds to zero shows no sign, as on the rest of the page.
std::string Number(ExtReal v, int decimals) {
  // The rounding happens first, so the sign is judged on the text: -0.04 at one decimal gives
  // "-0.0", which holds nothing but minus, zeros and point, and loses its sign, while -0.06 gives
  // "-0.1" and keeps it.
  std::string text = FormatReal(v, 0, decimals);
  if (text.front() == '-' && text.find_first_not_of("-0.") == std::string::npos) text.erase(0, 1);
  return XmlEscape(text);
}

// The value goes into the cell as it stands, while name, detail and verdict are escaped here. A
// caller must therefore pass a value that is already escaped, as Number returns it; escaping it
// again here would spoil its entities.
std::string Row(const std::string& name, const std::string& value, const std::string& detail,
                const std::string& verdict = "", bool good = true) {
  // An empty verdict takes the neutral class whatever `good` says, so rows without a judgement can
  // leave both arguments out.
  const std::string verdictClass = verdict.empty() ? "verdict"
                                   : good          ? "verdict good"
                                                   : "verdict bad";
  return "<tr><td class=\"name\">" + XmlEscape(name) + "</td><td>" + value +
         "</td><td class=\"name\">" + XmlEscape(detail) + "</td><td class=\"" + verdictClass +
         "\">" + XmlEscape(verdict) + "</td></tr>";
}

// The figures are held as surface errors and doubled into wavefront errors, since reflection
// doubles the path difference: a pvNm of 30 is printed as 60.0 nm. Strehl is a ratio and stays as
// it is.
std::string Errors(const ErrorFigures& e) {
  return "P-V " + Number(2.0L * e.pvNm, 1) + " nm, RMS " + Number(2.0L * e.rmsNm, 1) +
         " nm, Strehl " + Number(e.strehl, 3);
}

// "80 % a – b, 95 % c – d" of a spread times `scale`.
std::string IntervalText(const FigureSpread& s, ExtReal scale, int decimals,
                         const std::string& unit) {
  // The scale must be the one used for the figure's own row, 2 for P-V and RMS and 1 for Strehl
  // and K, or the interval would not lie about the figure it belongs to. The unit follows the
  // upper end of each interval.
  return "80 % " + Number(scale * s.low80, decimals) + " – " + Number(scale * s.high80, decimals) +
         unit + ", 95 % " + Number(scale * s.low95, decimals) + " – " +
         Number(scale * s.high95, decimals) + unit;
}

// The rows of the figures' intervals over the trials of the confidence
// statement, each trial's figures taken as these are.
std::string IntervalRows(const ConfidenceFigures& c) {
  const std::string detail = "over the trials";
  return Row("P-V, how sure", IntervalText(c.quotedPvNm, 2.0L, 1, " nm"), detail) +
         Row("RMS, how sure", IntervalText(c.quotedRmsNm, 2.0L, 1, " nm"), detail) +
         Row("Strehl ratio, how sure", IntervalText(c.quotedStrehl, 1.0L, 3, ""), detail) +
         Row("Conic constant, how sure", IntervalText(c.quotedConicConstant, 1.0L, 3, ""), detail);
}

std::string RegionText(const MeasuredRegion& region) {
  return Number(region.inner, 1) + " – " + Number(region.outer, 1) + " mm";
}

}  // namespace

// Everything below dereferences the quoted figures, so a run without them leaves here with an
// empty string and gets no heading either.
std::string QuotedFiguresSection(const RunResults& r) {
  if (!r.quoted) return "";
  const QuotedFigures& q = *r.quoted;
  const ErrorFigures& m = q.measured;
  std::string html = "<h2>Figures to quote</h2><table id=\"quoted\" class=\"figures\"><tbody>";
  html +=
      Row("Reference",
          q.paraboloid ? "least-squares paraboloid" : "conic K = " + Number(q.referenceConic, 4),
          "R " + FormatReal(q.vertexRadius, 0, 2) + " mm, f " + FormatReal(q.focalLength, 0, 2) +
              " mm");
  // This error is printed undoubled, unlike the wavefront rows below, and its detail says that it
  // is of the surface.
  html += Row(
      "Method's own error, taken out",
      "P-V " + Number(q.methodErrorPvNm, 1) + " nm, RMS " + Number(q.methodErrorRmsNm, 1) + " nm",
      "of surface");
  html += Row("Measured region", RegionText(q.region),
              std::string(q.region.fromMaskEdges ? "the mask's first to last edge"
                                                 : "the first to the last zone") +
                  (q.region.centreUnmeasured ? "; the centre was not measured" : ""));
  // The nanometres are doubled here but pvWaves is passed on unscaled. The colour hangs on the
  // verdict's wording: a text that does not begin with "meets" is marked bad, so rewording the
  // verdicts means changing this test and the RMS one too.
  html += Row("P-V wavefront error", Number(2.0L * m.pvNm, 1) + " nm",
              WaveFractionText(m.pvWaves) + " wave (goal λ/4)", q.pvVerdict,
              q.pvVerdict.rfind("meets", 0) == 0);
  html += Row("RMS wavefront error", Number(2.0L * m.rmsNm, 1) + " nm",
              WaveFractionText(m.rmsWaves) + " wave (goal λ/13.4)", q.rmsVerdict,
              q.rmsVerdict.rfind("meets", 0) == 0);
  // Here the whole verdict must match, not just its beginning; any addition to the text would turn
  // the row bad. The conic row below works the same way with "on target".
  html += Row("Strehl ratio", Number(m.strehl, 3), "goal ≥ 0.8", q.strehlVerdict,
              q.strehlVerdict == "diffraction-limited");
  html += Row("Conic constant K", Number(q.conicConstant, 3),
              "±" + FormatReal(q.conicTolerance, 0, 3) + " keeps Strehl ≥ 0.8", q.conicVerdict,
              q.conicVerdict == "on target");
  // Confidence figures can be there without intervals for the quoted figures, so both are checked
  // before the rows are added.
  if (r.confidence && r.confidence->hasQuoted) html += IntervalRows(*r.confidence);
  html += Row("Whole pupil", Errors(q.wholePupil), "extrapolated stretches included");
  html += Row("To polish", XmlEscape(PolishText(q)), "surface above the reference");
  html += "</tbody></table>";
  html +=
      "<p class=\"note screen\">These are the figures to quote. The reduction joins the readings "
      "by "
      "straight lines between zones, which bends the profile of even a perfect mirror; the "
      "reference's own exact readings at the same zones, reduced the same way, carry the same "
      "error, and it is taken out. They cover the glass that was measured; the whole pupil's "
      "stand beside them, and the classic method's in their own table. Wavefront errors are twice "
      "the surface "
      "errors, in waves of 550 nm.</p>";
  return html;
}

// DeviationChart draws what this returns. The results passed in stay untouched, as the changes are
// made on a copy.
RunResults WithQuotedDeviation(const RunResults& results) {
  if (results.target || !results.quoted) return results;
  const std::vector<ExtReal>& deviation = results.quoted->deviationNm;
  // The two lists are paired by index below, so lists of different lengths cannot be matched point
  // to point and the results go back unchanged.
  if (deviation.size() != results.profile.size()) return results;
  RunResults view = results;
  // The band is the trials' own against the reference where they gave it;
  // else the classic band moved with the deviation.
  const bool ownBand = view.confidence &&
                       view.confidence->quotedBandLowNm.size() == deviation.size() &&
                       view.confidence->quotedBandHighNm.size() == deviation.size() &&
                       view.confidence->bandLowNm.size() == deviation.size() &&
                       view.confidence->bandHighNm.size() == deviation.size();
  for (std::size_t i = 0; i < deviation.size(); ++i) {
    // The shift has to be taken before the next line overwrites the old deviation, or it would be
    // zero and the classic band would stay behind. With 12 nm before and 9 nm now it is -3 nm, and
    // a band of 8 to 16 nm moves to 5 to 13 nm, its width kept.
    const ExtReal shift = deviation[i] - view.profile[i].deviationNm;
    view.profile[i].deviationNm = deviation[i];
    if (ownBand) {
      view.confidence->bandLowNm[i] = view.confidence->quotedBandLowNm[i];
      view.confidence->bandHighNm[i] = view.confidence->quotedBandHighNm[i];
    } else if (view.confidence && i < view.confidence->bandLowNm.size() &&
               i < view.confidence->bandHighNm.size()) {
      view.confidence->bandLowNm[i] += shift;
      view.confidence->bandHighNm[i] += shift;
    }
  }
  // DeviationChart picks its title by this flag, so it must go together with the replaced
  // deviations.
  view.againstReference = true;
  return view;
}
