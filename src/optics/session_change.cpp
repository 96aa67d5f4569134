/*
 * Turns surface profiles into curves and measures them against each other or against a conic. Two
 * curves first go through OnCommonGrid, whose result feeds both the fitted difference of
 * ChangeBetween and the glass figure of GlassRemovedBetween; GlassToTarget needs no second curve
 * and stays on the profile's own radii. Both glass figures end in LeastGlass, and every area
 * weighting but that of MeanChangeOver comes from AnnulusWeights. Radii must increase along a
 * curve, which is not checked here.
 */
#include "optics/session_change.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <numbers>

#include "numerics/linear_interpolation.h"

namespace {

// Below this overlap two profiles share no annulus worth comparing.
constexpr ExtReal kLeastOverlapMm = 2.0L;

ExtReal At(const ProfileCurve& p, ExtReal r) {
  return LinearAt(
      p.r.size(), [&](std::size_t i) { return p.r[i]; }, [&](std::size_t i) { return p.z[i]; }, r);
}

}  // namespace

ProfileCurve ProfileOf(const Profile& profile) {
  ProfileCurve curve;
  for (int i = 0; i <= profile.profileLast; ++i) {
    curve.r.push_back(profile.profileR[i]);
    curve.z.push_back(profile.profileZ[i]);
  }
  return curve;
}

CommonProfiles OnCommonGrid(const ProfileCurve& a, const ProfileCurve& b) {
  CommonProfiles common;
  if (a.r.size() < 2 || b.r.size() < 2) return common;
  const ExtReal from = std::max(a.r.front(), b.r.front());
  const ExtReal to = std::min(a.r.back(), b.r.back());
  if (to - from < kLeastOverlapMm) return common;
  // The 1 mm steps from the first common radius, counted so that no sum of
  // steps drifts; the last point is the end of the overlap itself.
  for (int k = 0; from + ExtReal(k) < to - 0.5L; ++k) common.r.push_back(from + ExtReal(k));
  // The loop stops half a step short, so the last interval is over 0.5 mm and at most 1.5 mm,
  // never a sliver: from 20 to 25.3 gives 20, 21, 22, 23, 24, 25.3.
  common.r.push_back(to);
  for (ExtReal r : common.r) {
    common.za.push_back(At(a, r));
    common.zb.push_back(At(b, r));
  }
  return common;
}

std::vector<ExtReal> AnnulusWeights(const std::vector<ExtReal>& r) {
  std::vector<ExtReal> w(r.size(), 0.0L);
  const ExtReal twoPi = 2.0L * std::numbers::pi_v<ExtReal>;
  // Each interval gives half its width times 2πr to both its ends. Radii 1 and 2 get π and 2π,
  // together 3π, the exact area of that annulus. A lone radius keeps weight 0.
  for (std::size_t i = 1; i < r.size(); ++i) {
    const ExtReal half = 0.5L * (r[i] - r[i - 1]) * twoPi;
    w[i - 1] += half * r[i - 1];
    w[i] += half * r[i];
  }
  return w;
}

ProfileChange ChangeBetween(const CommonProfiles& profiles) {
  ProfileChange out;
  out.r = profiles.r;
  const std::vector<ExtReal> w = AnnulusWeights(profiles.r);
  // Normal equations of the weighted fit of c + b·s, s = r².
  ExtReal sw = 0.0L, ss = 0.0L, sss = 0.0L, sd = 0.0L, ssd = 0.0L;
  std::vector<ExtReal> d(profiles.r.size());
  for (std::size_t i = 0; i < d.size(); ++i) {
    d[i] = profiles.zb[i] - profiles.za[i];
    const ExtReal s = profiles.r[i] * profiles.r[i];
    sw += w[i];
    ss += w[i] * s;
    sss += w[i] * s * s;
    sd += w[i] * d[i];
    ssd += w[i] * s * d[i];
  }
  const ExtReal det = sw * sss - ss * ss;
  // The determinant vanishes when the weight sits at fewer than two radii; change then stays empty
  // and the figures 0. Past this line sw cannot be 0, so the division for the RMS holds.
  if (d.empty() || det == 0.0L) return out;
  out.c = (sss * sd - ss * ssd) / det;
  out.b = (sw * ssd - ss * sd) / det;
  ExtReal high = -std::numeric_limits<ExtReal>::infinity();
  ExtReal low = std::numeric_limits<ExtReal>::infinity();
  ExtReal sq = 0.0L;
  for (std::size_t i = 0; i < d.size(); ++i) {
    const ExtReal v = d[i] - (out.c + out.b * profiles.r[i] * profiles.r[i]);
    out.change.push_back(v);
    high = std::max(high, v);
    low = std::min(low, v);
    sq += w[i] * v * v;
  }
  out.pv = high - low;
  out.rms = std::sqrt(sq / sw);
  return out;
}

ExtReal MeanChangeOver(const ProfileChange& change, ExtReal from, ExtReal to) {
  ExtReal sum = 0.0L, weight = 0.0L;
  std::size_t nearest = 0;
  for (std::size_t i = 0; i < change.r.size(); ++i) {
    const ExtReal r = change.r[i];
    // The strict comparison keeps the smaller radius when two lie equally far from the middle of
    // the stretch.
    if (std::fabs(r - 0.5L * (from + to)) < std::fabs(change.r[nearest] - 0.5L * (from + to))) {
      nearest = i;
    }
    if (r < from || r > to) continue;
    sum += r * change.change[i];
    // On equal steps the annulus area goes as r, so r alone serves as the weight.
    weight += r;
  }
  if (weight > 0.0L) return sum / weight;
  return change.change.empty() ? 0.0L : change.change[nearest];
}

namespace {

// Whether b lies on or above the line from a to c, in the (s, e) plane.
bool NotBelow(ExtReal sa, ExtReal ea, ExtReal sb, ExtReal eb, ExtReal sc, ExtReal ec) {
  // The sign of a cross product, valid for sa < sb < sc: (0,0), (1,1), (2,0) gives -2, so b lies
  // above.
  return (sb - sa) * (ec - ea) - (eb - ea) * (sc - sa) <= 0.0L;
}

}  // namespace

GlassRemoval LeastGlass(const std::vector<ExtReal>& r, const std::vector<ExtReal>& excess) {
  GlassRemoval out;
  out.r = r;
  const std::size_t n = r.size();
  if (n == 0) return out;
  std::vector<ExtReal> s(n);
  for (std::size_t i = 0; i < n; ++i) s[i] = r[i] * r[i];
  const std::vector<ExtReal> w = AnnulusWeights(r);
  ExtReal sw = 0.0L, ssw = 0.0L;
  for (std::size_t i = 0; i < n; ++i) {
    sw += w[i];
    ssw += w[i] * s[i];
  }
  // The volume is Σw·excess + c·Σw + b·Σw·s; for a given b the least c is
  // −min(excess + b·s), so the volume is least where the support line's
  // slope changes across the mean s̄ = Σw·s / Σw.
  const ExtReal mean = sw > 0.0L ? ssw / sw : s[0];
  std::vector<std::size_t> hull;
  for (std::size_t i = 0; i < n; ++i) {
    // Builds the lower hull from left to right, which relies on s increasing; points on a straight
    // edge are dropped too. With r = 0, 1, 2 and excess 0, 3, 1 the middle point goes, the slope
    // is 1/4 and the removal at r = 1 is 2.75.
    while (hull.size() >= 2 && NotBelow(s[hull[hull.size() - 2]], excess[hull[hull.size() - 2]],
                                        s[hull.back()], excess[hull.back()], s[i], excess[i])) {
      hull.pop_back();
    }
    hull.push_back(i);
  }
  std::size_t left = hull.front(), right = hull.front();
  for (std::size_t k = 0; k + 1 < hull.size(); ++k) {
    left = hull[k];
    right = hull[k + 1];
    // Stops at the edge that spans the mean; a hull of one point leaves left equal to right and
    // the slope 0.
    if (s[right] >= mean) break;
  }
  ExtReal slope = 0.0L;
  if (right != left) slope = (excess[right] - excess[left]) / (s[right] - s[left]);
  // removal = excess − (excess[left] + slope·(s − s[left])).
  out.b = -slope;
  out.c = slope * s[left] - excess[left];
  out.untouchedFrom = r[left];
  out.untouchedTo = r[right];
  for (std::size_t i = 0; i < n; ++i) {
    // The support line lies under every point, so the clamp only catches rounding.
    const ExtReal v = std::max(0.0L, excess[i] + out.c + out.b * s[i]);
    out.removal.push_back(v);
    out.volume += w[i] * v;
    if (v > out.depth) {
      out.depth = v;
      out.depthRadius = r[i];
    }
  }
  return out;
}

GlassRemoval GlassRemovedBetween(const CommonProfiles& profiles) {
  std::vector<ExtReal> excess(profiles.r.size());
  // The reverse of ChangeBetween's sign: lost height counts as positive removal.
  for (std::size_t i = 0; i < excess.size(); ++i) excess[i] = profiles.za[i] - profiles.zb[i];
  return LeastGlass(profiles.r, excess);
}

ExtReal ConicHeight(ExtReal vertexRadius, ExtReal conic, ExtReal r) {
  // Where the conic has no real height the root is held at 0, which avoids a NaN. The quotient
  // below also serves the paraboloid: R = 2000, K = -1, r = 100 gives 2.5 mm.
  const ExtReal root =
      std::sqrt(std::max(0.0L, 1.0L - (1.0L + conic) * r * r / (vertexRadius * vertexRadius)));
  return r * r / (vertexRadius * (1.0L + root));
}

GlassRemoval GlassToTarget(const ProfileCurve& profile, ExtReal vertexRadius, ExtReal conic) {
  std::vector<ExtReal> excess(profile.r.size());
  for (std::size_t i = 0; i < excess.size(); ++i) {
    // The two heights have different zeros, inner radius and axis, but that constant offset goes
    // into the free c.
    excess[i] = profile.z[i] - ConicHeight(vertexRadius, conic, profile.r[i]);
  }
  return LeastGlass(profile.r, excess);
}
