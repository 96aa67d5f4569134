// Iterative Cooley-Tukey transform with bit-reversed ordering.
#include "images/row_fft.h"

#include <cmath>
#include <numbers>
#include <utility>

// Reorders the row by bit-reversed index, then merges transforms of length 2, 4 and so on up to n
// in place.
void Fft(std::vector<std::complex<double>>& a, bool inverse) {
  using Complex = std::complex<double>;
  const std::size_t n = a.size();
  for (std::size_t i = 1, j = 0; i < n; ++i) {
    std::size_t bit = n >> 1;
    // Adds one to j with the carry running downwards from the top bit: for n = 8, j goes 4, 2, 6,
    // 1.
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    // Swapping only when i < j exchanges each pair once; a second swap would undo it.
    if (i < j) std::swap(a[i], a[j]);
  }
  for (std::size_t len = 2; len <= n; len <<= 1) {
    const double angle = 2.0 * std::numbers::pi / double(len) * (inverse ? 1.0 : -1.0);
    const Complex w(std::cos(angle), std::sin(angle));
    for (std::size_t i = 0; i < n; i += len) {
      Complex wk(1.0, 0.0);
      for (std::size_t k = 0; k < len / 2; ++k) {
        const Complex u = a[i + k];
        const Complex v = a[i + k + len / 2] * wk;
        a[i + k] = u + v;
        a[i + k + len / 2] = u - v;
        wk *= w;
      }
    }
  }
}

std::size_t PowerOfTwoAtLeast(std::size_t n) {
  std::size_t p = 1;
  while (p < n) p <<= 1;
  return p;
}
