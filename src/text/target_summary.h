// The console block that judges the mirror against its target conic: figures
// against the target, the correction reached, the verdict, where to polish,
// and the zone readings beside the target's.
#pragma once

#include <string>
#include <vector>

#include "model/reduction_state.h"
#include "optics/target_conic.h"
#include "optics/target_correction.h"

// The lines of the block for a target whose fits converged, in this order: an
// empty line; the target's conic constant (4 decimals) and fitted vertex
// radius (mm, 2 decimals); the error table of the summary against the target
// (P-V and RMS in nm with the wave fraction, the Strehl ratio); the
// encircled-energy ratio at the first dark ring of a full aperture (v = 3.8),
// with its angle; the correction (the mirror's own conic constant and 100 K /
// K0, or for a spherical target the departure from the sphere in nm); the
// verdict with the tolerance on K; the zones standing highest (radius and
// height in nm), or a line saying none stands above the target; then a zone
// table: radius, axial reading, the target's axial reading, height against
// the target in nm and the per-zone correction in per cent ("-" where there
// is none). With inchMm (the mm of an inch, for a sheet written in inches;
// 0 for one in mm) the table is followed by the same zones in inches: the
// radius (3 decimals), the reading and the target's (5 decimals).
std::vector<std::string> TargetSummaryLines(const TargetEvaluation& target,
                                            const TargetCorrection& correction,
                                            ExtReal inchMm = 0.0L);

// The one-line message for a target that could not be fitted, naming the
// constant and the fit that failed (the target's own, or the mirror's conic
// with its constant free, which gives the correction) and why; empty when
// both fits converged.
std::string TargetFailureLine(const TargetEvaluation& target, const TargetCorrection& correction);

// The one-line message for a target whose computation stopped on a fault:
// "Target conic K = K0: no figures (FAULT)."
std::string TargetFaultLine(ExtReal conicConstant, const std::string& fault);
