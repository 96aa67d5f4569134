// Writing a measurement back out as a classic measurement file, with every
// number in as few digits as read back to the very same value.
#pragma once

#include <string>
#include <vector>

#include "model/reduction_state.h"
#include "numerics/ext_real.h"

// The shortest text in the decimal form of the classic file (digits, a point,
// an exponent) that ConvertReal turns back into x, bit for bit. At most 21
// significant digits are ever needed for the 64-bit mantissa. Needs a finite x.
std::string RoundTripText(ExtReal x);

// The lines (without line ends) of the classic measurement file that holds the
// input group of state: the title; the diameters 2 outerRadius and 2
// innerRadius; the test ("Foucault", "Caustic" or "Poor man's caustic"); the
// source line (0 for a moving source, else sourceDistance); a heading; one line
// per zone with zoneRadius, capX and, for the caustic test, capY. Reading them
// with ReadMeasurementFile gives back the same input group and summary lines 1
// and 2, provided the title is one line of at most kMaxTextLength characters
// that does not open with a byte-order mark.
std::vector<std::string> MeasurementFileLines(const ReductionState& state);
