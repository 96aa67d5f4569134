// The four charts of the report, built from the results of a run: the
// deviation from the best-fit parabola, the zone readings against the
// paraboloid's with their tolerance, the far-field intensity and the encircled
// energy.
#pragma once

#include <string>

#include "report/svg_chart.h"
#include "results/run_results.h"

// Each chart shows the results as given; a view against the target conic
// (RunResults::againstTarget, from TargetView) names the target in place of
// the parabola in its titles.

// (a) Deviation of the surface from the best-fit parabola in nm against
// radius: the confidence band when present, the measured zones marked, the
// hole and the stretches outside the first and last zone shaded and drawn
// dashed as extrapolated.
Chart DeviationChart(const RunResults& results);

// (b) Measured minus the paraboloid's axial reading at each zone, the same for
// the fitted readings on the 1 mm grid, and for the knife-edge test the
// envelope of readings whose transverse aberration is one Airy radius
// (|lambda f / rho| = 1) for the source mode of the run.
Chart ReadingChart(const RunResults& results);

// (b, beside it) lambda f / rho along the radius from the 1 mm profile, the
// zones' values and the limits +-1.
Chart AberrationChart(const RunResults& results);

// (c) Relative intensity on a log scale against the angle in seconds of arc,
// mirror and perfect annular aperture.
Chart FarFieldChart(const RunResults& results);

// (d) Encircled energy in percent of all the light against the angle, mirror
// and perfect annular aperture.
Chart EncircledEnergyChart(const RunResults& results);
