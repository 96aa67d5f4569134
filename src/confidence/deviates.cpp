// Normal, chi-square and Student-t deviates from Philox outputs.
#include "confidence/deviates.h"

#include <Random123/philox.h>

#include <Random123/uniform.hpp>
#include <array>
#include <cmath>
#include <numbers>

namespace {

constexpr ExtReal kTwoPi = 2.0L * std::numbers::pi_v<ExtReal>;

// The four 64-bit outputs of block `block` of the key's series.
r123::Philox4x64::ctr_type BlockOutputs(const DeviateKey& key, std::uint64_t block) {
  const r123::Philox4x64::ctr_type counter = {
      {key.zone, static_cast<std::uint64_t>(key.stream), block, 0}};
  const r123::Philox4x64::key_type philoxKey = {{key.seed, key.trial}};
  return r123::Philox4x64()(counter, philoxKey);
}

// Box-Muller pair `pair` (0 or 1) of a block's outputs as radius and angle:
// its deviates are rho cos(angle) and rho sin(angle).
struct PolarPair {
  ExtReal rho;
  ExtReal angle;
};

PolarPair PolarOf(const r123::Philox4x64::ctr_type& out, std::size_t pair) {
  const ExtReal u1 = r123::u01fixedpt<ExtReal>(out[2 * pair]);
  const ExtReal u2 = r123::u01fixedpt<ExtReal>(out[2 * pair + 1]);
  return {std::sqrt(-2.0L * std::log(u1)), kTwoPi * u2};
}

// The four normal deviates of one block: two Box-Muller pairs.
std::array<ExtReal, 4> NormalBlock(const DeviateKey& key, std::uint64_t block) {
  const r123::Philox4x64::ctr_type out = BlockOutputs(key, block);
  std::array<ExtReal, 4> normal{};
  for (std::size_t pair = 0; pair < 2; ++pair) {
    const PolarPair polar = PolarOf(out, pair);
    normal[2 * pair] = polar.rho * std::cos(polar.angle);
    normal[2 * pair + 1] = polar.rho * std::sin(polar.angle);
  }
  return normal;
}

}  // namespace

// One deviate of a block takes its own pair alone, and of the pair's cosine
// and sine only the one it is: a trial reads one deviate per zone, and the
// block's other logarithm and three trigonometric functions were most of
// its cost. The library's cosine and sine alone give the bits of the pair's
// sincos.
ExtReal NormalDeviate(const DeviateKey& key, std::uint64_t index) {
  const PolarPair polar = PolarOf(BlockOutputs(key, index / 4), (index % 4) / 2);
  return index % 2 == 0 ? polar.rho * std::cos(polar.angle) : polar.rho * std::sin(polar.angle);
}

ExtReal ChiSquareDeviate(const DeviateKey& key, int nu) {
  ExtReal sum = 0.0L;
  const auto count = std::uint64_t(nu);
  for (std::uint64_t block = 0; block * 4 < count; ++block) {
    const std::array<ExtReal, 4> normal = NormalBlock(key, block);
    // The second test cuts the last block short: with nu = 6, block 0 gives four squares and block
    // 1 only two.
    for (std::uint64_t i = 0; i < 4 && block * 4 + i < count; ++i) {
      sum += normal[i] * normal[i];
    }
  }
  return sum;
}

ExtReal StudentScale(const DeviateKey& key, int nu) {
  // This must come before the division, because with nu = 0 the sum of squares is empty and the
  // quotient would be 0 / 0.
  if (nu == 0) return 1.0L;
  return std::sqrt(ExtReal(nu) / ChiSquareDeviate(key, nu));
}
