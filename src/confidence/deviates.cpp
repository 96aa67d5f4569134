// Normal, chi-square and Student-t deviates from Philox outputs.
#include "confidence/deviates.h"

#include <Random123/philox.h>

#include <Random123/uniform.hpp>
#include <array>
#include <cmath>
#include <numbers>

namespace {

constexpr ExtReal kTwoPi = 2.0L * std::numbers::pi_v<ExtReal>;

// The four normal deviates of one block: two Box-Muller pairs.
std::array<ExtReal, 4> NormalBlock(const DeviateKey& key, std::uint64_t block) {
  const r123::Philox4x64::ctr_type counter = {
      {key.zone, static_cast<std::uint64_t>(key.stream), block, 0}};
  // Seed and trial go into the key and the rest into the counter, so a block can be computed
  // directly, with no generator state to carry from call to call.
  const r123::Philox4x64::key_type philoxKey = {{key.seed, key.trial}};
  const r123::Philox4x64::ctr_type out = r123::Philox4x64()(counter, philoxKey);
  std::array<ExtReal, 4> normal{};
  for (std::size_t pair = 0; pair < 2; ++pair) {
    const ExtReal u1 = r123::u01fixedpt<ExtReal>(out[2 * pair]);
    const ExtReal u2 = r123::u01fixedpt<ExtReal>(out[2 * pair + 1]);
    const ExtReal rho = std::sqrt(-2.0L * std::log(u1));
    const ExtReal angle = kTwoPi * u2;
    normal[2 * pair] = rho * std::cos(angle);
    normal[2 * pair + 1] = rho * std::sin(angle);
  }
  return normal;
}

}  // namespace

// Each call computes a whole block and keeps one value: index 6 takes element 2 of block 1, the
// cosine of its second pair.
ExtReal NormalDeviate(const DeviateKey& key, std::uint64_t index) {
  return NormalBlock(key, index / 4)[index % 4];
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
