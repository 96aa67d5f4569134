// The pupil's autocorrelation by Gauss-Legendre quadrature over the overlap of
// two shifted annuli.
#include "images/mtf.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "images/radial_wavefront_lookup.h"
#include "images/transfer_plan.h"
#include "images/transfer_rules.h"
#include "numerics/wave_cosine.h"

namespace {

constexpr ExtReal kPi = std::numbers::pi_v<ExtReal>;

bool IsFlat(const RadialWavefront& w) {
  return std::all_of(w.waves.begin(), w.waves.end(), [](ExtReal v) { return v == 0.0L; });
}

// Nodes per panel and across: enough for the phase difference of a wavefront
// of the given P-V, which oscillates about that many times across the overlap.
int NodeCount(ExtReal peakToValley) {
  const ExtReal n = 24.0L + 12.0L * std::ceil(peakToValley);
  return int(std::clamp(n, 24.0L, 160.0L));
}

// The integral over y in [ylo, yhi] of cos 2 pi (W(rho1) - W(rho2)), rho1 and
// rho2 the distances from the centres of the two pupils at -s and +s. Both
// rise with y along the nodes, so the lookups step from one sample interval
// to the next.
ExtReal AcrossTheShift(const RadialWavefrontLookup& w, const GaussLegendreRule& rule, ExtReal x,
                       ExtReal s, ExtReal ylo, ExtReal yhi) {
  const ExtReal half = (yhi - ylo) / 2.0L;
  const ExtReal mid = (yhi + ylo) / 2.0L;
  const ExtReal x1 = x + s;
  const ExtReal x2 = x - s;
  ExtReal sum = 0.0L;
  for (std::size_t j = 0; j < rule.nodes.size(); ++j) {
    const ExtReal y = mid + half * rule.nodes[j];
    const ExtReal rho1 = std::sqrt(x1 * x1 + y * y);
    const ExtReal rho2 = std::sqrt(x2 * x2 + y * y);
    sum += rule.weights[j] * WaveCosine(w.At(rho1) - w.At(rho2));
  }
  return sum * half;
}

// The rule a wavefront's transfers take; made once for all the frequencies
// of one wavefront, as its roots cost about as much as a transfer's nodes.
TransferRule RuleFor(const RadialWavefront& wavefront) {
  return MakeTransferRule(NodeCount(wavefront.PeakToValley()));
}

// The panel substitution's cosine and sine at each node come from the rule:
// the same at every panel.
ExtReal Transfer(const RadialWavefront& wavefront, const TransferRule& transferRule, ExtReal s) {
  if (s <= 0.0L) return 1.0L;
  if (s >= 1.0L) return 0.0L;
  const ExtReal eps = wavefront.Obstruction();
  const bool flat = IsFlat(wavefront);
  const GaussLegendreRule& rule = transferRule.rule;
  const RadialWavefrontLookup lookup(wavefront);
  const std::vector<ExtReal> cuts = TransferCuts(s, eps);
  ExtReal total = 0.0L;
  for (std::size_t k = 0; k + 1 < cuts.size(); ++k) {
    const ExtReal p = cuts[k];
    const ExtReal q = cuts[k + 1];
    ExtReal panel = 0.0L;
    for (std::size_t i = 0; i < rule.nodes.size(); ++i) {
      TransferNode node;
      if (!TransferNodeAt(transferRule, p, q, i, s, eps, node)) continue;
      const ExtReal height =
          flat ? node.yhi - node.ylo : AcrossTheShift(lookup, rule, node.x, s, node.ylo, node.yhi);
      // du = dt / 2 for the node t on [-1, 1].
      panel += rule.weights[i] * height * node.dxdu / 2.0L;
    }
    total += panel;
  }
  return total * 4.0L / (kPi * (1.0L - eps * eps));
}

// 1 - |OTF(s)| / OTF_perfect(s), 0 where the perfect transfer is not positive.
ExtReal Loss(ExtReal transfer, ExtReal perfect) {
  if (!(perfect > 0.0L)) return 0.0L;
  return 1.0L - std::fabs(transfer) / perfect;
}

}  // namespace

ExtReal OpticalTransferByRule(const RadialWavefront& wavefront, const TransferRule& rule,
                              ExtReal s) {
  return Transfer(wavefront, rule, s);
}

ExtReal OpticalTransfer(const RadialWavefront& wavefront, ExtReal s) {
  return Transfer(wavefront, RuleFor(wavefront), s);
}

std::vector<MtfPoint> MtfCurve(const RadialWavefront& wavefront, ExtReal step) {
  const RadialWavefront perfect = PerfectWavefront(wavefront.Obstruction());
  const RadialWavefront open = PerfectWavefront(0.0L);
  const TransferRule rule = RuleFor(wavefront);
  const TransferRule perfectRule = RuleFor(perfect);
  const int steps = int(std::lround(1.0L / step));
  std::vector<MtfPoint> curve;
  for (int i = 0; i <= steps; ++i) {
    const ExtReal s = ExtReal(i) / ExtReal(steps);
    curve.push_back({s, Transfer(wavefront, rule, s), Transfer(perfect, perfectRule, s),
                     Transfer(open, perfectRule, s)});
  }
  return curve;
}

ExtReal ContrastLoss(const RadialWavefront& wavefront, ExtReal s) {
  const ExtReal perfect = OpticalTransfer(PerfectWavefront(wavefront.Obstruction()), s);
  return Loss(OpticalTransfer(wavefront, s), perfect);
}

ContrastLosses QuotedContrastLosses(const RadialWavefront& wavefront, TransferRules& rules) {
  const ExtReal eps = wavefront.Obstruction();
  const int n = NodeCount(wavefront.PeakToValley());
  // The perfect wavefront's P-V is 0.
  const int perfectN = NodeCount(0.0L);
  const bool flat = IsFlat(wavefront);
  // The mirror's transfers by the kept plans where they fit its samples,
  // which both read from one table of them.
  const TransferPlan* low = flat ? nullptr : rules.PlanFor(n, 0, wavefront.rho, kContrastLowS);
  const TransferPlan* high = flat ? nullptr : rules.PlanFor(n, 1, wavefront.rho, kContrastHighS);
  const PlannedSamples samples =
      low != nullptr || high != nullptr ? PlanSamples(wavefront.waves) : PlannedSamples();
  const auto mirror = [&](const TransferPlan* plan, ExtReal s) {
    return plan != nullptr ? PlannedTransfer(*plan, wavefront.waves, samples)
                           : Transfer(wavefront, rules.ForNodes(n), s);
  };
  return {
      Loss(mirror(low, kContrastLowS), rules.PerfectTransfer(perfectN, 0, eps, kContrastLowS)),
      Loss(mirror(high, kContrastHighS), rules.PerfectTransfer(perfectN, 1, eps, kContrastHighS))};
}

ContrastLosses QuotedContrastLosses(const RadialWavefront& wavefront) {
  TransferRules rules;
  return QuotedContrastLosses(wavefront, rules);
}

ExtReal StrehlOfTransfer(const std::vector<MtfPoint>& curve) {
  if (curve.size() < 2) return 1.0L;
  ExtReal mirror = 0.0L;
  ExtReal perfect = 0.0L;
  const std::size_t steps = curve.size() - 1;
  const std::size_t even = steps - steps % 2;
  for (std::size_t i = 0; i + 2 <= even; i += 2) {
    const ExtReal h = curve[i + 2].s - curve[i].s;
    const auto simpson = [&](auto value) {
      return h / 6.0L * (value(curve[i]) + 4.0L * value(curve[i + 1]) + value(curve[i + 2]));
    };
    mirror += simpson([](const MtfPoint& p) { return p.otf * p.s; });
    perfect += simpson([](const MtfPoint& p) { return p.perfect * p.s; });
  }
  if (even < steps) {
    const MtfPoint& l = curve[steps - 1];
    const MtfPoint& r = curve[steps];
    mirror += (r.s - l.s) / 2.0L * (l.otf * l.s + r.otf * r.s);
    perfect += (r.s - l.s) / 2.0L * (l.perfect * l.s + r.perfect * r.s);
  }
  return perfect > 0.0L ? mirror / perfect : 1.0L;
}
