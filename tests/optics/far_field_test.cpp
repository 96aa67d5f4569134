// The far-field pattern: the rows and calls of the section, the angle scale,
// the perfect pattern against the Bessel functions of the C++ library, the
// encircled-energy ratio, and the magnitudes carried over exact zeros.
#include "optics/far_field.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cfenv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <numbers>

#include "numerics/bessel.h"
#include "optics/evaluate_surface.h"
#include "optics/pupil_integrals.h"
#include "optics/pupil_quadrature.h"
#include "optics/strehl_ratio.h"
#include "optics_test_states.h"
#include "runtime/worker_pool.h"
#include "support/sanitizer_build.h"

namespace {

using optics_test::FarFieldEvent;
using optics_test::FillPerfectSurface;
using optics_test::MakeGridState;
using optics_test::RecordingFarFieldSink;
using optics_test::RecordingSurfaceSink;
using optics_test::SetLinearReadingFit;
using optics_test::SetParabola;

constexpr ExtReal kEps = std::numeric_limits<ExtReal>::epsilon();
constexpr int kRows = 99;
// The spline tables follow J0 and J1 to within 2e-5 on [0, 19.6].
constexpr ExtReal kTableError = 2e-5L;
// The measured pattern is the squared mean of the pupil against J0 over the
// annulus: twice the table error, and as much again for the 1 mm quadrature
// of a kernel that turns up to six times across the aperture.
constexpr ExtReal kPatternTolerance = 4.0L * kTableError;

// The perfect pattern from the tables at v: alpha is off by at most
// (1 + eps) times the table error, the amplitude (at most 1) by 2 / ((1 -
// eps^2) v) times that, and its square by twice that plus its square.
ExtReal AiryTolerance(ExtReal v, ExtReal epsilon) {
  const ExtReal amplitude =
      2.0L * (1.0L + epsilon) * kTableError / ((1.0L - epsilon * epsilon) * v);
  return 2.0L * amplitude + amplitude * amplitude;
}

class FarField : public testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(BuildBesselTables()); }
};

// A perfect mirror of radius a with inner radius b, through the surface pass.
ReductionState PerfectMirror(ExtReal b, ExtReal a) {
  ReductionState state = MakeGridState(b, a);
  SetParabola(state, 1.0L / 4800.0L, 0.0L);
  state.parabolaC0 = -(state.parabolaC2 * (b * b));
  state.testKind = TestKind::foucault;
  state.sourceMode = SourceMode::moving;
  SetLinearReadingFit(state, 1, state.curvatureRadius, 0.0L, state.knotsX, state.coefX);
  FillPerfectSurface(state);
  RecordingSurfaceSink rows;
  EvaluateSurface(state, rows);
  FormPupilIntegrals(state);
  return state;
}

ExtReal Intensity(ExtReal magnitude) { return std::pow(10.0L, magnitude / 2.5L); }

ExtReal RowV(int row) { return ExtReal(2 * row) * 0.1L; }

// The perfect annular pattern from the C++ library's Bessel functions.
ExtReal AnnularAiry(ExtReal v, ExtReal epsilon) {
  const ExtReal alpha = std::cyl_bessel_j(1.0L, v) - epsilon * std::cyl_bessel_j(1.0L, epsilon * v);
  const ExtReal amplitude = 2.0L * alpha / ((1.0L - epsilon * epsilon) * v);
  return amplitude * amplitude;
}

TEST_F(FarField, SectionIsBeginNinetyNineRowsAndEnd) {
  for (ExtReal a : {0.6L, 50.0L, 101.6L, 500.0L}) {
    SCOPED_TRACE(testing::Message() << "a = " << double(a));
    const ReductionState state = PerfectMirror(0.0L, a);
    RecordingFarFieldSink sink;
    WriteFarFieldSection(state, sink);
    // The file behind the sink is the caller's to close.
    ASSERT_EQ(sink.events.size(), std::size_t(kRows + 2));
    EXPECT_EQ(sink.events.front().kind, FarFieldEvent::begin);
    for (int k = 1; k <= kRows; ++k) {
      EXPECT_EQ(sink.events[std::size_t(k)].kind, FarFieldEvent::row);
      EXPECT_EQ(sink.events[std::size_t(k)].first, k == 1);
    }
    EXPECT_EQ(sink.events[kRows + 1].kind, FarFieldEvent::end);
  }
}

struct AngleCase {
  ExtReal a;
  int row;
  ExtReal printed;  // seconds of arc to three decimals
};

TEST_F(FarField, AngleIsVInSecondsOfArcScaledByTheMirrorRadius) {
  const AngleCase cases[] = {
      {100.0L, 1, 0.036L}, {100.0L, 98, 3.539L}, {50.0L, 1, 0.072L}, {50.0L, 98, 7.078L}};
  for (const AngleCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "a = " << double(c.a) << ", row " << c.row);
    const ReductionState state = PerfectMirror(0.0L, c.a);
    RecordingFarFieldSink sink;
    WriteFarFieldSection(state, sink);
    const ExtReal ang = sink.rows[std::size_t(c.row)].ang;
    EXPECT_EXT_NEAR(ang, c.printed, 0.0005L);
    // v lambda / (2 pi a) radians for 550 nm, in seconds of arc (178.2 is
    // 0.00055 / 2 * 648000 rounded).
    const ExtReal pi = std::numbers::pi_v<ExtReal>;
    const ExtReal expected = RowV(c.row) * 178.2L / (pi * pi * c.a);
    EXPECT_EXT_NEAR(ang, expected, 8 * kEps * expected);
  }
}

TEST_F(FarField, CentreRowHoldsTheStrehlRatio) {
  ReductionState state = PerfectMirror(30.0L, 100.0L);
  state.pupilCosSum = state.pupilCosSum * 0.9L;  // a Strehl ratio of 0.81
  RecordingFarFieldSink sink;
  WriteFarFieldSection(state, sink);
  const FarFieldEvent& centre = sink.rows.front();
  const ExtReal strehl = StrehlRatio(state);
  EXPECT_EQ(centre.ang, 0.0L);
  EXPECT_EQ(centre.airy, 0.0L);
  EXPECT_EXT_NEAR(centre.psf, 2.5L * std::log10(strehl), 8 * kEps);
  EXPECT_EXT_NEAR(centre.eer, 100.0L * strehl, 8 * kEps * 100.0L);
  EXPECT_EXT_NEAR(strehl, 0.81L, 64 * kEps);
}

struct PerfectCase {
  ExtReal b;
  ExtReal a;
};

TEST_F(FarField, PerfectMirrorFollowsTheAnnularAiryPattern) {
  // AIRY from the tables against the library's J1; PSF from the pupil
  // quadrature, which for a perfect mirror is the same pattern. Compared as
  // intensities: magnitudes diverge at the dark rings.
  const PerfectCase cases[] = {
      {0.0L, 100.0L}, {0.0L, 101.6L}, {30.0L, 100.0L}, {12.5L, 101.6L}, {0.0L, 500.0L}};
  for (const PerfectCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "b = " << double(c.b) << ", a = " << double(c.a));
    const ReductionState state = PerfectMirror(c.b, c.a);
    RecordingFarFieldSink sink;
    WriteFarFieldSection(state, sink);
    const ExtReal epsilon = c.b / c.a;
    EXPECT_EXT_NEAR(sink.rows.front().psf, 0.0L, 1e-15L);
    EXPECT_EXT_NEAR(sink.rows.front().eer, 100.0L, 1e-13L);
    for (int row = 1; row < kRows; ++row) {
      const ExtReal v = RowV(row);
      SCOPED_TRACE(testing::Message() << "v = " << double(v));
      const ExtReal reference = AnnularAiry(v, epsilon);
      const FarFieldEvent& r = sink.rows[std::size_t(row)];
      EXPECT_EXT_NEAR(Intensity(r.airy), reference, AiryTolerance(v, epsilon));
      EXPECT_EXT_NEAR(Intensity(r.psf), reference, kPatternTolerance);
    }
  }
}

TEST_F(FarField, PerfectMirrorEnclosesTheEnergyOfThePerfectPattern) {
  // Both energies come from the same intensities (up to the tables and the
  // pupil quadrature); the Simpson sum of the measured pattern stands against
  // the closed form 1 - J0^2 - J1^2 when b = 0.
  const PerfectCase cases[] = {{0.0L, 100.0L}, {30.0L, 100.0L}, {0.0L, 500.0L}};
  for (const PerfectCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "b = " << double(c.b) << ", a = " << double(c.a));
    const ReductionState state = PerfectMirror(c.b, c.a);
    RecordingFarFieldSink sink;
    WriteFarFieldSection(state, sink);
    for (int row = 1; row < kRows; ++row) {
      EXPECT_EXT_NEAR(sink.rows[std::size_t(row)].eer, 100.0L, 0.1L) << "v = " << double(RowV(row));
    }
  }
}

TEST_F(FarField, InnerRadiusZeroOfEitherSignIsAFullDisc) {
  const ReductionState plus = PerfectMirror(0.0L, 101.6L);
  ReductionState minus = plus;
  minus.innerRadius = -0.0L;
  RecordingFarFieldSink plusSink;
  RecordingFarFieldSink minusSink;
  WriteFarFieldSection(plus, plusSink);
  WriteFarFieldSection(minus, minusSink);
  for (int row = 0; row < kRows; ++row) {
    SCOPED_TRACE(testing::Message() << "row " << row);
    const FarFieldEvent& p = plusSink.rows[std::size_t(row)];
    const FarFieldEvent& m = minusSink.rows[std::size_t(row)];
    EXPECT_EQ(p.ang, m.ang);
    EXPECT_EQ(p.airy, m.airy);
    EXPECT_EQ(p.psf, m.psf);
    EXPECT_EQ(p.eer, m.eer);
  }
}

TEST_F(FarField, AiryPatternIsTheAnnularFormulaAndTwoJ1OverVForAFullDisc) {
  NumericsWorkspace ws;
  for (ExtReal epsilon : {0.0L, 0.125L, 0.3L, 0.5L}) {
    for (ExtReal v : {0.1L, 1.0L, 3.8L, 7.0L, 19.6L}) {
      SCOPED_TRACE(testing::Message() << "eps = " << double(epsilon) << ", v = " << double(v));
      const AiryValues airy = AiryPattern(ws, v, epsilon);
      const ExtReal alpha =
          std::cyl_bessel_j(1.0L, v) - epsilon * std::cyl_bessel_j(1.0L, epsilon * v);
      EXPECT_EXT_NEAR(airy.alpha, alpha, (1.0L + epsilon) * kTableError);
      EXPECT_EXT_NEAR(airy.intensity, AnnularAiry(v, epsilon), AiryTolerance(v, epsilon));
    }
  }
  // eps = 0 is the Airy pattern of the full disc.
  const ExtReal v = 2.5L;
  const ExtReal twoJ1OverV = 2.0L * std::cyl_bessel_j(1.0L, v) / v;
  EXPECT_EXT_NEAR(AiryPattern(ws, v, 0.0L).intensity, twoJ1OverV * twoJ1OverV,
                  AiryTolerance(v, 0.0L));
}

TEST_F(FarField, IntegralsAreTheQuadraturesOfTheBesselWeightedSamples) {
  NumericsWorkspace ws;
  // The one-pass integrals must give the bits of PupilQuadrature on the two
  // sample series it multiplies out.
  const PerfectCase grids[] = {{0.0L, 0.5L}, {0.0L, 1.5L},    {0.0L, 2.0L},    {0.0L, 4.5L},
                               {0.0L, 5.5L}, {30.0L, 100.0L}, {12.5L, 101.6L}, {0.0L, 500.0L}};
  for (const PerfectCase& g : grids) {
    ReductionState state = MakeGridState(g.b, g.a);
    state.pupilCos.assign(state.profileLast + 1);
    state.pupilSin.assign(state.profileLast + 1);
    for (int i = 0; i <= state.profileLast; ++i) {
      const ExtReal y = state.profileR[i];
      state.pupilCos[i] = std::cos(0.3L * y) * y;
      state.pupilSin[i] = std::sin(0.3L * y) * y;
    }
    for (int k : {1, 2, 77, 196}) {
      SCOPED_TRACE(testing::Message()
                   << "b = " << double(g.b) << ", a = " << double(g.a) << ", k = " << k);
      const ExtReal v = ExtReal(k) * 0.1L;
      RealArray0 fc(state.profileLast + 1);
      RealArray0 fs(state.profileLast + 1);
      for (int i = 0; i <= state.profileLast; ++i) {
        const ExtReal kernel = BesselJ0(ws, state.profileR[i] * (v / g.a));
        fc[i] = state.pupilCos[i] * kernel;
        fs[i] = state.pupilSin[i] * kernel;
      }
      const FarFieldPair pq = FarFieldIntegrals(state, ws, v);
      EXPECT_EQ(pq.p, PupilQuadrature(state, fc));
      EXPECT_EQ(pq.q, PupilQuadrature(state, fs));
      EXPECT_EQ(std::signbit(pq.p), std::signbit(PupilQuadrature(state, fc)));
    }
  }
}

TEST_F(FarField, ZeroIntensityCarriesTheMagnitudeOfThePreviousStep) {
  NumericsWorkspace ws;
  // Grid 0, 1, 2 (no Simpson part): P = (f_0 + f_1)/2 + (f_1 + f_2)/2. With
  // f_1 = 0 and f_0 = -f_2 exactly at step 10, the pattern vanishes there, and
  // the row at v = 1 shows the magnitude of step 9.
  ReductionState state = MakeGridState(0.0L, 2.0L);
  ASSERT_EQ(state.profileLast, 2);
  const ExtReal v10 = 10 * 0.1L;
  const ExtReal j0AtCentre = BesselJ0(ws, 0.0L * (v10 / 2.0L));
  const ExtReal j0AtEdge = BesselJ0(ws, 2.0L * (v10 / 2.0L));
  state.pupilCos.assign(3, 0.0L);
  state.pupilSin.assign(3, 0.0L);
  state.pupilCos[0] = j0AtEdge;
  state.pupilCos[2] = -j0AtCentre;
  FormPupilIntegrals(state);
  const FarFieldPair atZero = FarFieldIntegrals(state, ws, v10);
  ASSERT_EQ(atZero.p, 0.0L);
  ASSERT_EQ(atZero.q, 0.0L);
  const FarFieldPair step9 = FarFieldIntegrals(state, ws, 9 * 0.1L);
  const ExtReal intensity9 = RelativeIntensity(state, step9.p, step9.q);
  ASSERT_GT(intensity9, 0.0L);

  RecordingFarFieldSink sink;
  WriteFarFieldSection(state, sink);
  ASSERT_EQ(RowV(5), v10);
  EXPECT_EXT_NEAR(sink.rows[5].psf, 2.5L * std::log10(intensity9), 16 * kEps);
  EXPECT_NE(sink.rows[6].psf, sink.rows[5].psf);
}

TEST_F(FarField, PupilThatCancelsEverywhereWritesTheFloorMagnitudeWithoutTraps) {
  // All pupil samples 0: a Strehl ratio of exactly 0 and no intensity at any
  // step. The centre row takes the magnitude of the smallest normal number and
  // every later row carries it; no logarithm of 0 is taken.
  ReductionState state = MakeGridState(0.0L, 100.0L);
  state.pupilCos.assign(state.profileLast + 1, 0.0L);
  state.pupilSin.assign(state.profileLast + 1, 0.0L);
  FormPupilIntegrals(state);
  ASSERT_EQ(StrehlRatio(state), 0.0L);

  std::feclearexcept(FE_ALL_EXCEPT);
  RecordingFarFieldSink sink;
  WriteFarFieldSection(state, sink);
  EXPECT_FALSE(std::fetestexcept(FE_DIVBYZERO | FE_INVALID | FE_OVERFLOW));

  const ExtReal floor = 2.5L * std::log10(std::numeric_limits<ExtReal>::min());
  ASSERT_EQ(sink.rows.size(), std::size_t(kRows));
  for (int row = 0; row < kRows; ++row) {
    SCOPED_TRACE(testing::Message() << "row " << row);
    EXPECT_EXT_NEAR(sink.rows[std::size_t(row)].psf, floor, 1e-12L);
    EXPECT_EQ(sink.rows[std::size_t(row)].eer, 0.0L);
  }
  EXPECT_LT(floor, -12000.0L);
}

TEST_F(FarField, PerfectMirrorRaisesNoFloatingPointFault) {
  for (ExtReal b : {0.0L, 30.0L}) {
    const ReductionState state = PerfectMirror(b, 100.0L);
    std::feclearexcept(FE_ALL_EXCEPT);
    RecordingFarFieldSink sink;
    WriteFarFieldSection(state, sink);
    EXPECT_FALSE(std::fetestexcept(FE_DIVBYZERO | FE_INVALID | FE_OVERFLOW)) << "b = " << double(b);
  }
}

// The rows and calls of one section, compared bit for bit: the same kinds of
// event in the same order and the 80 bits of every value.
bool SameBits(ExtReal a, ExtReal b) { return std::memcmp(&a, &b, 10) == 0; }

testing::AssertionResult SameSection(const RecordingFarFieldSink& actual,
                                     const RecordingFarFieldSink& expected) {
  if (actual.events.size() != expected.events.size()) {
    return testing::AssertionFailure()
           << actual.events.size() << " events instead of " << expected.events.size();
  }
  for (std::size_t n = 0; n < expected.events.size(); ++n) {
    const FarFieldEvent& a = actual.events[n];
    const FarFieldEvent& e = expected.events[n];
    if (a.kind != e.kind || a.first != e.first || !SameBits(a.ang, e.ang) ||
        !SameBits(a.airy, e.airy) || !SameBits(a.psf, e.psf) || !SameBits(a.eer, e.eer)) {
      return testing::AssertionFailure()
             << "event " << n << " differs: psf " << double(a.psf) << " instead of "
             << double(e.psf) << ", eer " << double(a.eer) << " instead of " << double(e.eer);
    }
  }
  return testing::AssertionSuccess();
}

// A mirror of radius a with inner radius b whose surface departs from the
// parabola by amplitude (u^4 - u^2), u = y/a: a zone that the pattern shows.
ReductionState AberratedMirror(ExtReal b, ExtReal a, ExtReal amplitude) {
  ReductionState state = MakeGridState(b, a);
  SetParabola(state, 1.0L / (8.0L * a), 0.0L);
  state.parabolaC0 = -(state.parabolaC2 * (b * b));
  state.testKind = TestKind::foucault;
  state.sourceMode = SourceMode::moving;
  SetLinearReadingFit(state, 1, state.curvatureRadius, 0.0L, state.knotsX, state.coefX);
  FillPerfectSurface(state);
  for (int i = 0; i <= state.profileLast; ++i) {
    const ExtReal u = state.profileR[i] / a;
    state.profileZ[i] = state.profileZ[i] + amplitude * (u * u * u * u - u * u);
  }
  RecordingSurfaceSink rows;
  EvaluateSurface(state, rows);
  FormPupilIntegrals(state);
  return state;
}

struct MirrorCase {
  ExtReal b;
  ExtReal a;
  ExtReal amplitude;  // mm
};

const MirrorCase kThreadMirrors[] = {
    {0.0L, 100.0L, 0.0L},  {30.0L, 100.0L, 0.0L},   {0.0L, 101.6L, 1e-4L},  {12.5L, 101.6L, 2e-4L},
    {0.0L, 500.0L, 5e-5L}, {150.0L, 500.0L, 5e-5L}, {0.0L, 2500.0L, 3e-4L}, {0.0L, 0.6L, 0.0L}};

class FarFieldThreads : public FarField {};

TEST_F(FarFieldThreads, RowsAreBitForBitTheSerialRowsForAnyThreadCount) {
  for (const MirrorCase& m : kThreadMirrors) {
    SCOPED_TRACE(testing::Message() << "b = " << double(m.b) << ", a = " << double(m.a)
                                    << ", amplitude " << double(m.amplitude));
    const ReductionState state = AberratedMirror(m.b, m.a, m.amplitude);
    RecordingFarFieldSink serial;
    WriteFarFieldSection(state, serial);
    // More threads than steps too: some workers get nothing to do.
    for (int threads : {1, 2, 3, 8, 64, 200}) {
      WorkerPool pool(threads);
      RecordingFarFieldSink parallel;
      WriteFarFieldSection(state, parallel, pool);
      EXPECT_TRUE(SameSection(parallel, serial)) << threads << " threads";
      // The same pool again: its workers are reused, not restarted.
      RecordingFarFieldSink again;
      WriteFarFieldSection(state, again, pool);
      EXPECT_TRUE(SameSection(again, serial)) << threads << " threads, second section";
    }
  }
}

// The address space this process takes now, from the kernel's account.
unsigned long long AddressSpaceInUse() {
  std::ifstream statm("/proc/self/statm");
  unsigned long long pages = 0;
  statm >> pages;
  return pages * static_cast<unsigned long long>(sysconf(_SC_PAGESIZE));
}

unsigned long long DefaultThreadStack() {
  pthread_attr_t attr;
  std::size_t size = 8u << 20;
  if (pthread_getattr_default_np(&attr) == 0) {
    pthread_attr_getstacksize(&attr, &size);
    pthread_attr_destroy(&attr);
  }
  return size;
}

using FarFieldThreadsDeathTest = FarFieldThreads;

TEST_F(FarFieldThreadsDeathTest, WorkersThatCannotStartLeaveTheRowsAsTheyAre) {
  // In a child whose address space is capped just above what it uses, no
  // worker's stack fits, or only some do: the threads that started (or the
  // caller alone) must give the serial rows. Exit status 0 says so; 2, that
  // the cap let a different number of workers start than intended; 3, that
  // the rows differ.
  if (kSanitizerBuild) GTEST_SKIP() << "the sanitizers reserve more address space than any cap";
  const ReductionState state = AberratedMirror(0.0L, 500.0L, 5e-5L);
  RecordingFarFieldSink serial;
  WriteFarFieldSection(state, serial);
  const unsigned long long stack = DefaultThreadStack() + (1ull << 20);
  struct Cap {
    unsigned long long room;  // beyond the address space in use
    int fewest;
    int most;
  };
  const Cap caps[] = {{1ull << 20, 0, 0}, {3 * stack + (1ull << 20), 1, 6}};
  for (const Cap& cap : caps) {
    SCOPED_TRACE(testing::Message() << "room " << (cap.room >> 20) << " MB");
    auto child = [&] {
      const unsigned long long limit = AddressSpaceInUse() + cap.room;
      const rlimit asLimit = {limit, limit};
      if (setrlimit(RLIMIT_AS, &asLimit) != 0) _exit(4);
      WorkerPool pool(8);
      RecordingFarFieldSink parallel;
      WriteFarFieldSection(state, parallel, pool);
      const int started = pool.startedWorkers();
      if (started < cap.fewest || started > cap.most) _exit(2);
      _exit(SameSection(parallel, serial) ? 0 : 3);
    };
    EXPECT_EXIT(child(), testing::ExitedWithCode(0), "");
  }
}

}  // namespace
