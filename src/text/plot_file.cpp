// Lines of the plot file: heading, column labels and the three tables.
#include "text/plot_file.h"

#include <string_view>

#include "text/format_real.h"

namespace {

// One label per column kind; R is the vertex radius of curvature of the
// best-fit parabola, which the axial readings are shown relative to.
constexpr std::string_view kColumnLabels[] = {
    "+ 1 Zone radius, mm",
    "+ 2 CAP_X reading - R, mm",
    "+ 3 CAP_Y reading, mm",
    "+ 4 Surface x, mm",
    "+ 5 CAP_X fit - R, mm",
    "+ 6 CAP_Y fit, mm",
    "+ 7 Parabola CAP_X - R, mm",
    "+ 8 Parabola CAP_Y, mm",
    "+ 9 Surface error, nm",
    "+10 Far-field angle, \"",
    "+11 Airy brightness, -magnitude",
    "+12 Pattern brightness, -magnitude",
    "+13 Encircled energy ratio, %",
};

// Shared by WriteObsSection and EndSection, so all three tables end with the same marker.
constexpr std::string_view kEndOfSection = "*EOF";

}  // namespace

PlotFile::PlotFile(const std::string& path) : writer_(CreateTextFile(path)) {}

void PlotFile::WritePlotHeader(const ReductionState& state) {
  writer_.WriteLine(ToText("$ " + state.title));
  // Assigning, not appending, drops whatever an earlier row left in line_; AppendFormatReal only
  // adds to the end.
  line_ = "$ ";
  AppendFormatReal(line_, state.focalLength, 0, 1);
  line_ += " mm FL";
  writer_.WriteLine(line_);
  for (std::string_view label : kColumnLabels) writer_.WriteLine(label);
}

void PlotFile::WriteObsSection(const ReductionState& state) {
  writer_.WriteLine("OBS");
  writer_.WriteLine("Y\tCAP_X\tCAP_Y");
  // Zones count from 1, so element 0 of the arrays is not read; a zoneCount of 0 leaves just the
  // headings and the end marker.
  for (int i = 1; i <= state.zoneCount; ++i) {
    line_.clear();
    AppendFormatReal(line_, state.zoneRadius[i], 0, 2);
    line_ += '\t';
    // The subtraction comes before the rounding to 5 decimals: a reading of 2000.12345 with R =
    // 2000 shows as 0.12345.
    AppendFormatReal(line_, state.capX[i] - state.curvatureRadius, 0, 5);
    line_ += '\t';
    AppendFormatReal(line_, state.capY[i], 0, 5);
    writer_.WriteLine(line_);
  }
  writer_.WriteLine(kEndOfSection);
}

void PlotFile::BeginSurfaceSection() {
  writer_.WriteLine("SURFACE");
  writer_.WriteLine("Y\tX\tFIT_X\tFIT_Y\tP_CAP_X\tP_CAP_Y\tDEL_X");
}

// The order of the fields here must match the column names that BeginSurfaceSection writes.
void PlotFile::WriteSurfaceRow(const SurfaceRow& row) {
  line_.clear();
  AppendFormatReal(line_, row.y, 0, 2);
  line_ += '\t';
  AppendFormatReal(line_, row.x, 0, 6);
  line_ += '\t';
  AppendFormatReal(line_, row.fitX, 0, 5);
  line_ += '\t';
  AppendFormatReal(line_, row.fitY, 0, 5);
  line_ += '\t';
  AppendFormatReal(line_, row.pCapX, 0, 5);
  line_ += '\t';
  AppendFormatReal(line_, row.pCapY, 0, 5);
  line_ += '\t';
  AppendFormatReal(line_, row.delX, 0, 3);
  writer_.WriteLine(line_);
}

// Ends the far-field table directly and the surface table through EndSurfaceSection;
// WriteObsSection writes its own marker.
void PlotFile::EndSection() { writer_.WriteLine(kEndOfSection); }

void PlotFile::BeginFarFieldSection() {
  writer_.WriteLine("FF_DIFF");
  writer_.WriteLine("ANG\tAIRY\tPSF\tEER");
}

void PlotFile::WriteFarFieldRow(ExtReal ang, ExtReal airy, ExtReal psf, ExtReal eer, bool first) {
  line_.clear();
  // Width 6 turns 1.5 into " 1.500", while 12.345 fills it exactly; the first row's width 0 adds
  // no blanks.
  AppendFormatReal(line_, ang, first ? 0 : 6, 3);
  line_ += '\t';
  AppendFormatReal(line_, airy, 0, 5);
  line_ += '\t';
  AppendFormatReal(line_, psf, 0, 5);
  line_ += '\t';
  AppendFormatReal(line_, eer, 0, 5);
  writer_.WriteLine(line_);
}

// Adds no end marker, so EndSection must have ended the last table before this call.
void PlotFile::ClosePlotFile() { writer_.Close(); }

// The returned temporary initializes the caller's object directly, so no open writer is copied or
// moved.
PlotFile OpenPlotFile() { return PlotFile(std::string(kPlotFileName)); }
