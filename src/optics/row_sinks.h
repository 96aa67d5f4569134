// Where the evaluations hand their rows the moment each is complete. The driver
// connects them to the plot file writer, so the optics never depend on output;
// the sinks open and end their sections, and the files stay the driver's.
#pragma once

#include <vector>

#include "numerics/ext_real.h"
#include "optics/surface_row.h"

// One far-field row as the far field hands it out: the angle in seconds of
// arc, the perfect and the measured pattern in magnitudes (2.5 log10 of the
// relative intensity), the encircled energy of the mirror over the perfect
// one's in per cent.
struct FarFieldRow {
  ExtReal ang = 0.0L;
  ExtReal airy = 0.0L;
  ExtReal psf = 0.0L;
  ExtReal eer = 0.0L;
};

class SurfaceRowSink {
 public:
  virtual ~SurfaceRowSink() = default;
  // The section name line and its column header, before the first row.
  virtual void BeginSurfaceSection() = 0;
  virtual void WriteSurfaceRow(const SurfaceRow& row) = 0;
  // The line that ends the section, after the last row.
  virtual void EndSurfaceSection() = 0;
  // False for a sink that discards every row: the pass then leaves out what
  // only the rows carry (the fitted readings).
  virtual bool WantsRows() const { return true; }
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

// A far-field sink that keeps the rows, in order, and writes nothing.
class FarFieldRecorder final : public FarFieldSink {
 public:
  explicit FarFieldRecorder(std::vector<FarFieldRow>& rows) : rows_(rows) {}
  void BeginFarFieldSection() override {}
  void WriteFarFieldRow(ExtReal ang, ExtReal airy, ExtReal psf, ExtReal eer, bool) override {
    rows_.push_back({ang, airy, psf, eer});
  }
  void EndSection() override {}

 private:
  std::vector<FarFieldRow>& rows_;
};

// A surface sink that keeps nothing, for evaluations whose rows nobody reads
// (many reductions in one process, each evaluated for its figures only).
class NullSurfaceRowSink final : public SurfaceRowSink {
 public:
  void BeginSurfaceSection() override {}
  void WriteSurfaceRow(const SurfaceRow&) override {}
  void EndSurfaceSection() override {}
  bool WantsRows() const override { return false; }
};
