// The discrete Fourier transform of one row of samples, for the wave-optics
// images: a knife-edge acts on the spatial frequencies across it, so each row
// of the pupil is transformed, filtered and transformed back on its own.
#pragma once

#include <complex>
#include <vector>

// In-place radix-2 FFT of a row whose length is a power of two (the caller
// pads it); the forward transform sums a_j exp(-2 pi i j k / n), the inverse
// exp(+2 pi i j k / n) without the factor 1/n. The transforms run in double:
// the simulations' accuracy is set by their sampling, far above its rounding.
void Fft(std::vector<std::complex<double>>& a, bool inverse);

// The smallest power of two not below n (n >= 1).
std::size_t PowerOfTwoAtLeast(std::size_t n);
