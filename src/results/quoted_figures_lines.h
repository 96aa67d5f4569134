// The figures to quote as console lines: the block a sheet's run prints after
// the summary, beside the classic figures it keeps.
#pragma once

#include <string>
#include <vector>

#include "model/reduction_state.h"
#include "results/quoted_figures.h"

// A blank line, then the reference and the method's error removed, the
// measured region, P-V, RMS and Strehl there with their verdicts, the whole
// pupil's, the mirror's conic constant with its Strehl-0.8 tolerance and its
// verdict, the classic method's figures from `classic` (P-V, RMS, Strehl of
// the record against the best-fit parabola), and what to polish.
std::vector<std::string> QuotedFiguresLines(const QuotedFigures& quoted, const Evaluation& classic,
                                            ExtReal classicRmsMm);

// "least-squares paraboloid" or "target conic K = ..." with its vertex radius
// and focal length, as every output names the reference.
std::string ReferenceText(const QuotedFigures& quoted);

// "nothing to polish: within the noise", "nothing stands above the reference",
// or the zones standing highest with their heights.
std::string PolishText(const QuotedFigures& quoted);
