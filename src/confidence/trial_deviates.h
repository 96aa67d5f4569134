// The deviates one trial adds to the readings: every zone's standard error
// times a Student-t deviate keyed by (seed, trial, zone), so that any
// reduction of many trials (one measurement's Monte Carlo, or the paired
// trials of two sessions) draws the same numbers for the same key.
#pragma once

#include <cstdint>

#include "confidence/deviates.h"
#include "confidence/reading_scatter.h"
#include "numerics/indexed_array.h"

// d[1..Z] for trial `trial` of the readings described by `scatter`: the
// chi-square of the Student-t scale is shared by the zones for a pooled sigma
// and each zone's own for per-zone sigmas; for relative readings the mean of
// d over the zones is taken out.
void DrawDeviates(const ReadingScatter& scatter, std::uint64_t seed, std::uint64_t trial,
                  DeviateStream normal, DeviateStream chiSquare, RealArray1& d);

// out[z] = base[z] + d[z]: the readings of a trial.
void AddDeviates(const RealArray1& base, const RealArray1& d, RealArray1& out);
