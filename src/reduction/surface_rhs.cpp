// The surface equation of the Foucault, caustic and poor man's caustic tests
// for a light source that moves with the knife-edge or stays fixed on the axis.
#include "reduction/surface_rhs.h"

#include "reduction/reading_fit.h"

// The component arrays are indexed from 1, so a count of 8 adds y[8], the slope, which the poor
// man's equation needs because it yields a curvature and must integrate twice.
int SurfaceComponentCount(TestKind testKind) { return testKind == TestKind::poorMan ? 8 : 7; }

// Turns the record's test and source into template arguments, so that the formulas themselves hold
// no run-time branch. Each case returns for both sources; a new TestKind needs its own pair here,
// since a kind that matches no case would leave dy unwritten.
void SurfaceDerivatives(const ReductionState& state, ExtReal r, ExtReal capX, ExtReal capY,
                        ConstRealView1 y, RealView1 dy) {
  const bool moving = state.sourceMode == SourceMode::moving;
  switch (state.testKind) {
    case TestKind::foucault:
      if (moving)
        return SurfaceDerivativesOf<TestKind::foucault, SourceMode::moving>(state, r, capX, capY, y,
                                                                            dy);
      return SurfaceDerivativesOf<TestKind::foucault, SourceMode::fixed>(state, r, capX, capY, y,
                                                                         dy);
    case TestKind::caustic:
      if (moving)
        return SurfaceDerivativesOf<TestKind::caustic, SourceMode::moving>(state, r, capX, capY, y,
                                                                           dy);
      return SurfaceDerivativesOf<TestKind::caustic, SourceMode::fixed>(state, r, capX, capY, y,
                                                                        dy);
    case TestKind::poorMan:
      if (moving)
        return SurfaceDerivativesOf<TestKind::poorMan, SourceMode::moving>(state, r, capX, capY, y,
                                                                           dy);
      return SurfaceDerivativesOf<TestKind::poorMan, SourceMode::fixed>(state, r, capX, capY, y,
                                                                        dy);
  }
}

// X and Y depend on r alone, so the fits are evaluated before the height y[1] enters through
// SurfaceDerivatives.
void SurfaceRhs(const ReductionState& state, ExtReal r, ConstRealView1 y, RealView1 dy) {
  ExtReal capX = 0.0L;
  ExtReal capY = 0.0L;
  if (state.testKind == TestKind::foucault) {
    capX = SplineValue(state, r, 1, state.knotsX, state.coefX);
  } else {
    capX = SplineValue(state, r, 2, state.knotsX, state.coefX);
  }
  // Outside the caustic test Y stays 0, which puts the located point on the axis: the Foucault
  // slope with a moving source is then r / (X - z).
  if (state.testKind == TestKind::caustic) {
    capY = SplineValue(state, r, 3, state.knotsY, state.coefY);
  }
  SurfaceDerivatives(state, r, capX, capY, y, dy);
}
