// --compare: the sessions of one mirror, each reduced as a run reduces it, in
// date order, and each against the one before it: what changed, per zone, and
// the glass it took; then the glass still to remove from the latest session.
// It writes no plot file and no picture: those belong to a run of one session.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "driver/confidence_statement.h"
#include "driver/options.h"
#include "results/session_comparison.h"
#include "runtime/worker_pool.h"

// The sessions are the same mirror when their diameters agree within this
// (mm, or the fraction of the diameter, whichever is larger) and their holes
// within kSameHoleMm.
inline constexpr ExtReal kSameDiameterMm = 1.0L;
inline constexpr ExtReal kSameDiameterFraction = 0.005L;
inline constexpr ExtReal kSameHoleMm = 2.0L;

// Reads and reduces every file, orders them, compares each with the one
// before it. Faults of a file end the run as a run of that file would; two
// mirrors end it with a line naming both files.
// With a scatter for both sessions of a step (their sets, or a repeatability)
// and request.trials > 0 (at most kBandTrials are run), trial t of one is
// paired with trial t of the next for the intervals; session i of the date
// order draws with seed request.seed + i.
// Each session's figures are those a run of it quotes: against targetConic
// when given, else its sheet's target_conic, else the paraboloid; the glass
// still to remove is against targetConic, else the paraboloid.
SessionComparison CompareSessions(const std::vector<std::string>& files,
                                  std::optional<ExtReal> targetConic,
                                  const ConfidenceRequest& request, WorkerPool& pool);

// The console block: each session's figures, then each step, then the glass
// still to remove.
std::vector<std::string> ComparisonLines(const SessionComparison& comparison);

// The run of --compare: CompareSessions, the console block, and the JSON
// document when --json asks for it. Returns the exit status.
int RunComparison(const RunOptions& options);
