// The plot file MIRROR.GGP: the tables of a run as tab-separated text, written
// in one sequential pass while the evaluations produce their rows.
#pragma once

#include <string>

#include "model/output_files.h"
#include "model/reduction_state.h"
#include "numerics/ext_real.h"
#include "optics/row_sinks.h"
#include "optics/surface_row.h"
#include "runtime/line_writer.h"

// The writer of the plot file. Every operation writes whole lines, each ended
// by CR LF, fields separated by single TABs, numbers in the form of
// FormatReal. The lines go to a temporary file beside the plot file, which
// ClosePlotFile renames over it, so an earlier plot file stays whole until the
// new one is complete. Creating, writing, closing and renaming failures end
// the run with a runtime error naming the system's error number, and leave the
// earlier plot file as it was. The order of calls in a run:
//   OpenPlotFile, WritePlotHeader, WriteObsSection,
//   BeginSurfaceSection, WriteSurfaceRow for each row, EndSection,
//   BeginFarFieldSection, WriteFarFieldRow for each row, EndSection, ClosePlotFile.
// The surface pass and the far field reach it through the two sinks, which
// open and end their sections; the one who opened the file closes it with
// ClosePlotFile, which reports a failing close. An object that goes without it
// (as when a runtime error unwinds past it) leaves the earlier plot file in
// place and no temporary file.
class PlotFile final : public SurfaceRowSink, public FarFieldSink {
 public:
  // Starts the plot file that replaces `path` when it is closed.
  explicit PlotFile(const std::string& path);

  // The heading: "$ " and the title, cut so that the line holds at most 255
  // characters; "$ ", the focal length with 1 decimal and " mm FL"; then the
  // 13 lines naming the column kinds. Reads title and focalLength.
  void WritePlotHeader(const ReductionState& state);

  // "OBS", its column names, one row per zone (Y with 2 decimals, CAP_X minus
  // curvatureRadius and CAP_Y with 5) and "*EOF". Reads zoneCount,
  // zoneRadius, capX, capY and curvatureRadius.
  void WriteObsSection(const ReductionState& state);

  // "SURFACE" and its column names.
  void BeginSurfaceSection() override;

  // One SURFACE row: Y with 2 decimals, X with 6, the readings with 5, DEL_X
  // with 3, none padded.
  void WriteSurfaceRow(const SurfaceRow& row) override;

  // "*EOF", the end of the SURFACE and of the FF_DIFF section.
  void EndSection() override;
  void EndSurfaceSection() override { EndSection(); }

  // "FF_DIFF" and its column names.
  void BeginFarFieldSection() override;

  // One FF_DIFF row: ANG with 3 decimals, unpadded in the centre row (`first`)
  // and right-aligned in 6 characters in the others; AIRY, PSF and EER with 5
  // decimals, unpadded.
  void WriteFarFieldRow(ExtReal ang, ExtReal airy, ExtReal psf, ExtReal eer, bool first) override;

  // Writes out what is buffered, closes the file and renames it over the
  // plot file's name.
  void ClosePlotFile();

 private:
  LineWriter writer_;
  std::string line_;  // the row being built, reused so that a row costs no allocation
};

// Starts the plot file kPlotFileName (MIRROR.GGP) in the current directory;
// it replaces an existing file when it is closed.
PlotFile OpenPlotFile();
