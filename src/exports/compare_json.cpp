/*
 * Builds the JSON document of a comparison: the sessions, then the steps between them, then the
 * settings and the glass still to remove. Steps refer to sessions by index, and the document names
 * the files in their place. Lengths on the surface are held in mm and converted to nm on the way
 * out, while spreads pass through as they are. The ordered JSON type writes keys in the order they
 * are assigned, so the order of the statements is the order in the document.
 */
#include "exports/compare_json.h"

#include <nlohmann/json.hpp>

#include "exports/json_figures.h"
#include "model/optical_units.h"

namespace {

using Json = nlohmann::ordered_json;

// The JSON library holds floating-point numbers as double, so the extended value is narrowed here.
// It writes an infinity or NaN as null.
double D(ExtReal v) { return static_cast<double>(v); }

Json GlassJson(const GlassRemoval& glass) {
  return Json{{"volume_mm3", D(glass.volume)},
              {"depth_nm", D(glass.depth * kNanometresPerMm)},
              {"depth_radius_mm", D(glass.depthRadius)}};
}

// The central 95 % leaves 2.5 % on either side, hence p2_5 and p97_5; the central 80 % likewise
// gives p10 and p90.
Json SpreadJson(const ChangeSpread& s) {
  return Json{
      {"p2_5", D(s.low95)}, {"p10", D(s.low80)}, {"p90", D(s.high80)}, {"p97_5", D(s.high95)}};
}

Json SessionJson(const ComparedSession& s) {
  Json j;
  j["file"] = s.file;
  j["date"] = s.log.date.empty() ? Json(nullptr) : Json(s.log.date);
  j["work"] = s.log.work.empty() ? Json(nullptr) : Json(s.log.work);
  j["minutes"] = s.log.minutes ? Json(D(*s.log.minutes)) : Json(nullptr);
  j["notes"] = s.log.notes.empty() ? Json(nullptr) : Json(s.log.notes);
  // FiguresJson expects a run's results, so an otherwise default RunResults carries the four
  // classic figures to it. A session without quoted figures gets null, which keeps the key
  // present.
  if (s.quoted) {
    // As a run's document gives them, its classic figures beside them.
    RunResults run;
    run.figures.pvNm = s.classic.pvNm;
    run.figures.rmsNm = s.classic.rmsNm;
    run.figures.strehl = s.classic.strehl;
    run.figures.conicConstant = s.classic.conicConstant;
    j["figures"] = FiguresJson(run, *s.quoted);
  } else {
    j["figures"] = nullptr;
  }
  return j;
}

// The indices from and to must be valid in c.sessions; they are not checked here.
Json StepJson(const SessionComparison& c, const SessionStep& step) {
  Json j;
  j["from"] = c.sessions[std::size_t(step.from)].file;
  j["to"] = c.sessions[std::size_t(step.to)].file;
  j["pv_nm"] = D(step.change.pv * kNanometresPerMm);
  j["rms_nm"] = D(step.change.rms * kNanometresPerMm);
  Json zones = Json::array();
  for (const ZoneChange& z : step.zones) {
    Json zone{{"radius_mm", D(z.radius)}, {"change_nm", D(z.changeNm)}};
    if (z.hasSpread) {
      zone["p2_5"] = D(z.spreadNm.low95);
      zone["p10"] = D(z.spreadNm.low80);
      zone["p90"] = D(z.spreadNm.high80);
      zone["p97_5"] = D(z.spreadNm.high95);
      // An extrapolated zone keeps its percentiles but gets null for the verdict, so a reader
      // cannot take it for a measured yes or no.
      zone["changed"] = z.extrapolated ? Json(nullptr) : Json(z.changed);
    } else {
      // Without a spread the same keys are written as null, so each zone has the same shape.
      for (const char* key : {"p2_5", "p10", "p90", "p97_5", "changed"}) zone[key] = nullptr;
    }
    zone["extrapolated"] = z.extrapolated;
    zones.push_back(zone);
  }
  j["zones"] = zones;
  j["removal"] = GlassJson(step.removal);
  j["conic_constant"] = Json{{"from", D(c.sessions[std::size_t(step.from)].figures.conicConstant)},
                             {"to", D(c.sessions[std::size_t(step.to)].figures.conicConstant)}};
  j["pairs"] = step.pairs;
  // Without pairs there are no intervals, and here the keys are left out instead of being null: a
  // reader must test for "changes", p10 and p90, or look at "pairs" first.
  if (step.pairs > 0) {
    const ExtReal from = c.sessions[std::size_t(step.from)].figures.conicConstant;
    // The interval of the later K: the earlier one's plus the paired change.
    j["conic_constant"]["p10"] = D(from + step.conic.low80);
    // With an earlier K of -0.90 and a paired change from 0.05 to 0.15, the later K runs from
    // -0.85 to -0.75.
    j["conic_constant"]["p90"] = D(from + step.conic.high80);
    j["changes"] = Json{{"conic_constant", SpreadJson(step.conic)},
                        {"pv_nm", SpreadJson(step.pvNm)},
                        {"rms_nm", SpreadJson(step.rmsNm)},
                        {"strehl", SpreadJson(step.strehl)}};
  }
  return j;
}

}  // namespace

std::string CompareJson(const SessionComparison& comparison, const std::string& version) {
  Json compare;
  Json sessions = Json::array();
  for (const ComparedSession& s : comparison.sessions) sessions.push_back(SessionJson(s));
  compare["sessions"] = sessions;
  Json steps = Json::array();
  for (const SessionStep& step : comparison.steps) steps.push_back(StepJson(comparison, step));
  compare["steps"] = steps;
  compare["target_conic"] = D(comparison.targetConic);
  compare["trials"] = comparison.trials;
  compare["seed"] = comparison.seed;
  compare["to_remove"] = GlassJson(comparison.toRemove);
  Json doc;
  doc["zonal_version"] = version;
  doc["compare"] = compare;
  // File names and notes may hold bytes that are not valid UTF-8. The replace handler writes a
  // substitute character for them, where the default one would throw and lose the document. The
  // false leaves other non-ASCII text unescaped.
  return doc.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}
