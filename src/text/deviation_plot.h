// The deviation plot: the surface's departure from the best-fit parabola, in
// nanometres, against the zone radius in millimetres, on a framed grid with
// labelled axes, drawn on the 640 x 480 16-colour raster.
#pragma once

#include <string>

#include "model/reduction_state.h"
#include "picture/raster.h"

// Draws the whole plot on `raster`, which must be as new (black, colour 15,
// solid lines). With maxX, maxY from the raster (639, 479):
//  - a white border from (5, 5) to (maxX - 5, maxY - 12);
//  - a light green frame from x 70 to maxX - 21 and y 21 to maxY - 47, solid;
//  - radial grid lines every NiceStep of the radial range, dashed, with the
//    labels FormatReal(value, 0, 0) centred below the frame (top at
//    frameBottom + 2), and "Zone radius, mm" centred with its top at
//    frameBottom + 18;
//  - deviation grid lines every NiceStep of the peak-to-valley error,
//    dashed light green except the solid light blue zero line, with labels
//    right-aligned at frameLeft - 1 and centred on their lines;
//  - the white prompt "*** HIT <Enter> TO QUIT ***" centred on
//    (maxX div 2, maxY - 5), and the light green title
//    "Surface deviation from best-fit parabola, nm" reading upwards, centred
//    on (15, (frameTop + frameBottom) div 2);
//  - the light red curve through every grid sample, from the first to the last.
// Text positions follow Raster::TextBox.
//
// Reads profileLast, profileR, surfaceError, errorMax, errorMin and
// peakToValley (mm) and changes nothing in the record: the plot works on its
// own copies, with errorMax, errorMin and peakToValley in nanometres and the
// ends of the radial grid, profileR[0] and profileR[profileLast], moved
// 0.001 mm inwards; the curve's first and last points use the moved radii.
// profileLast must be at least 1.
//
// Cases with no grid step of their own (NiceStep needs a positive range):
//  - peakToValley of exactly 0 (the surface is the parabola): the deviation
//    grid has a step of 1 nm, from -1 at the bottom to 1 at the top, with the
//    zero line between them and the curve on it.
//  - a radial range (after the 0.001 mm moves) not above 0, which only an
//    annulus narrower than 0.002 mm gives: the radial step is 1 mm and the
//    axis has at least one step, so the frame is still spanned.
// Pixel positions are worked out in 64-bit integers and handed to the raster
// within the 16-bit range (saturated), so a far-off origin of the radial axis
// (a narrow annulus far from the axis) cannot overflow.
void DrawDeviationPlot(const ReductionState& state, Raster& raster);

// The title of the window that shows the plot: "zonal — TITLE", or "zonal"
// for a measurement without a title.
std::string DeviationPlotCaption(const ReductionState& state);
