// The console summary: focal length, surface and wavefront errors against
// their goals, Strehl ratio and conic fit, as fifteen text lines that are
// shown before the deviation plot and once more when the program ends.
#pragma once

#include <string>

#include "model/reduction_state.h"
#include "numerics/ext_real.h"

// Forms peakToValley = errorMax - errorMin (both still in mm) and fills
// summaryLines 3 to 15 (BuildSummaryLines) with the Strehl ratio of the
// pupil integrals. Reads focalLength, errorMax, errorMin, rmsDeviation,
// conicR, conicB, outerRadius, innerRadius, pupilCosSum and pupilSinSum.
void BuildSummary(ReductionState& state);

// The lines of BuildSummary for a given Strehl ratio; BuildSummary is this with
// the ratio of the pupil integrals. Forms peakToValley, writes summaryLines 3
// to 15 (line 15 names the plot file, kPlotFileName) and leaves lines 1 and 2
// alone.
// The wavefront column shows the error E (mm) as the fraction 1/x of a 550 nm
// wave, x = 0.000275/E. Case chosen here: an error of exactly 0 is no fraction
// of a wave, and the column shows "0" in place of "1/x"; so does an error too
// small for x to be represented (below about 5E-4936 mm), which is zero to
// any precision that exists. The rest of the line keeps its form.
void BuildSummaryLines(ReductionState& state, ExtReal strehlRatio);

// A surface error E (mm) as the fraction of a 550 nm wave that the wavefront
// error 2E is: "1/x" with x = 0.000275/E, one decimal; "0" for an error of 0
// or one too small for x to be represented.
std::string WaveFraction(ExtReal error);

// Writes summaryLines first..last to the console, each with CR LF.
void PrintSummaryLines(const ReductionState& state, int first, int last);
