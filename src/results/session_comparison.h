// The sessions of one mirror in their order and what changed from each to the
// next: the figures of each session, the change of the profile, its mean at
// each zone, the glass it took, and the glass still to remove from the latest.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/session_log.h"
#include "numerics/ext_real.h"
#include "optics/session_change.h"
#include "results/quoted_figures.h"

// The quantiles of a change over the paired trials, in the unit of the change.
struct ChangeSpread {
  ExtReal low95 = 0.0L, low80 = 0.0L, high80 = 0.0L, high95 = 0.0L;
};

// The figures a comparison quotes of one session, from one place
// (SessionFiguresOf in the driver): the figures to quote of a run of it
// (against its reference, the method's error taken out, over the measured
// region) where they could be found, else the classic ones.
struct SessionFigures {
  ExtReal conicConstant = 0.0L;
  ExtReal pvNm = 0.0L;
  ExtReal rmsNm = 0.0L;
  ExtReal strehl = 0.0L;
  ExtReal curvatureRadius = 0.0L;  // of the best-fit parabola, mm
};

struct ComparedSession {
  std::string file;
  SessionLog log;
  SessionFigures figures;
  // The run's figures to quote, as its JSON gives them, and its classic ones
  // (against the best-fit parabola, the method's error left in).
  std::optional<QuotedFigures> quoted;
  SessionFigures classic;
  // The spread of the session's own trials about its figures (each trial's
  // classic figure less the session's classic one, added to the figure
  // quoted): K, RMS (nm) and Strehl; hasSpread false without trials.
  bool hasSpread = false;
  ChangeSpread conicSpread, rmsNmSpread, strehlSpread;
  // The integrated profile, and that profile less the target conic of the
  // session's vertex radius and less their area-weighted c + b·r² (mm).
  ProfileCurve profile;
  ProfileChange fromTarget;
  ExtReal diameter = 0.0L;  // mm
  ExtReal hole = 0.0L;      // mm
};

// The mean change over the stretch of one zone of the later session.
struct ZoneChange {
  int zone = 0;             // from 1
  ExtReal radius = 0.0L;    // mm
  ExtReal changeNm = 0.0L;  // < 0: lower, glass taken off
  bool hasSpread = false;   // the paired trials gave its interval
  ChangeSpread spreadNm;
  bool changed = false;  // its 95 % interval excludes 0
  // The zone lies outside the zones of the earlier session, where that
  // session's profile is extrapolated: its change is shown, never judged.
  bool extrapolated = false;
};

struct SessionStep {
  int from = 0;  // indices into the sessions, from 0
  int to = 0;
  ProfileChange change;
  // The radii between the innermost and the outermost zone of both sessions;
  // outside them one profile or the other is extrapolated.
  ExtReal measuredFrom = 0.0L;
  ExtReal measuredTo = 0.0L;
  std::vector<ZoneChange> zones;
  GlassRemoval removal;
  int pairs = 0;  // paired trials that reduced in both sessions; 0: no intervals
  ChangeSpread conic, pvNm, rmsNm, strehl;  // changes of the figures, later − earlier
  std::vector<ChangeSpread> bandNm;  // the band of Δ(r) on change.r; empty without intervals
};

struct SessionComparison {
  std::vector<ComparedSession> sessions;  // in date order where every one has a date
  std::vector<SessionStep> steps;         // each session against the one before it
  ExtReal targetConic = -1.0L;
  int trials = 0;          // paired trials per step
  std::uint64_t seed = 0;  // the earliest session's; each later one takes the next
  GlassRemoval toRemove;   // from the latest session to the target conic, focus free
};
