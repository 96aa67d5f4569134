// Where the evaluations hand their rows the moment each is complete. The driver
// connects them to the plot file writer, so the optics never depend on output;
// the sinks open and end their sections, and the files stay the driver's.
#pragma once

#include "numerics/ext_real.h"
#include "optics/surface_row.h"

class SurfaceRowSink {
 public:
  virtual ~SurfaceRowSink() = default;
  // The section name line and its column header, before the first row.
  virtual void BeginSurfaceSection() = 0;
  virtual void WriteSurfaceRow(const SurfaceRow& row) = 0;
  // The line that ends the section, after the last row.
  virtual void EndSurfaceSection() = 0;
};

class FarFieldSink {
 public:
  virtual ~FarFieldSink() = default;
  // The section name line and its column header.
  virtual void BeginFarFieldSection() = 0;
  // One row; `first` marks the centre row, whose angle is written without padding.
  virtual void WriteFarFieldRow(ExtReal ang, ExtReal airy, ExtReal psf, ExtReal eer,
                                bool first) = 0;
  // The line that ends a section.
  virtual void EndSection() = 0;
};

// A surface sink that keeps nothing, for evaluations whose rows nobody reads
// (many reductions in one process, each evaluated for its figures only).
class NullSurfaceRowSink final : public SurfaceRowSink {
 public:
  void BeginSurfaceSection() override {}
  void WriteSurfaceRow(const SurfaceRow&) override {}
  void EndSurfaceSection() override {}
};
