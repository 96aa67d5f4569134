// The figures to quote of a reduced record computed in full (the reference
// evaluated with the method's error, its free-K conic, QuoteFigures), and
// the trials' reference made from them: what a run does, for the tests of
// the trials' shortcut.
#pragma once

#include <optional>

#include "confidence/quoted_trial.h"
#include "model/reduction_state.h"
#include "results/quoted_figures.h"

// The figures against the least-squares paraboloid over the first to the
// last zone; none where a fit fails.
std::optional<QuotedFigures> QuoteInFull(const ReductionState& reduced);

// The trials' reference of those figures; none where they or it fail.
std::optional<QuotedTrialReference> TrialReferenceOfReduced(const ReductionState& reduced);
