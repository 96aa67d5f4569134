// Random deviates of the Monte Carlo, from the counter-based generator Philox
// (4 x 64 bits, 10 rounds): a deviate is a pure function of its key and index,
// so every trial draws the same numbers whichever thread runs it and in
// whatever order.
#pragma once

#include <cstdint>

#include "numerics/ext_real.h"

// What a series of deviates is for. Part of the counter, so the draws of
// different uses never share a Philox output.
enum class DeviateStream : std::uint64_t {
  axialNormal = 1,           // the normal part of a zone's axial deviate
  lateralNormal = 2,         // the same for the lateral readings of the caustic test
  axialChiSquare = 3,        // the chi-square of the Student-t scale of axial readings
  lateralChiSquare = 4,      // the same for lateral readings
  rocNormal = 5,             // the tape's ROC of a trial, shared by every zone
  astigmatismNormal = 6,     // the two normal deviates of an astigmatism trial
  astigmatismChiSquare = 7,  // the chi-square of its Student-t scale
};

// A series of deviates: the generator's key is (seed, trial), its counter
// (zone, stream, block, 0), where each block gives four 64-bit outputs.
struct DeviateKey {
  std::uint64_t seed = 0;
  std::uint64_t trial = 0;
  std::uint64_t zone = 0;
  DeviateStream stream = DeviateStream::axialNormal;
};

// The index-th (from 0) standard normal deviate of the series: Box-Muller on
// the uniforms u1, u2 of outputs 2j and 2j + 1 of block index / 4, with
// j = (index mod 4) / 2; the even index of a pair takes sqrt(-2 ln u1) cos(2 pi
// u2), the odd one the sine. A 64-bit output k gives the uniform (k | 1) / 2^64,
// exact in extended precision and never 0 or 1, so the logarithm is finite.
ExtReal NormalDeviate(const DeviateKey& key, std::uint64_t index);

// A chi-square deviate with nu >= 1 degrees of freedom: the sum of the squares
// of normal deviates 0 .. nu - 1 of the series.
ExtReal ChiSquareDeviate(const DeviateKey& key, int nu);

// The factor that turns a normal deviate into a Student-t deviate with nu
// degrees of freedom, sqrt(nu / chi2) with chi2 = ChiSquareDeviate(key, nu);
// 1 for nu = kKnownSigma (0), where the deviate stays normal. A Student-t
// deviate is a normal deviate times this factor, drawn independently of it.
ExtReal StudentScale(const DeviateKey& key, int nu);
