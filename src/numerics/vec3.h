// Three-component vectors for the reflection geometry of a fixed source.
#pragma once

#include "numerics/ext_real.h"
#include "numerics/indexed_array.h"

// Components v[1], v[2], v[3]. Inputs are taken by value, so an operation may
// be given the same variable as input and as output.
using Vec3 = FixedArray<ExtReal, 3>;

// a[1]*b[1] + a[2]*b[2] + a[3]*b[3], summed left to right.
ExtReal VecDot(Vec3 a, Vec3 b);
// dst = src.
void VecCopy(Vec3& dst, Vec3 src);
// v[i] = s * v[i].
void VecScale(Vec3& v, ExtReal s);
// sqrt((v[1]^2 + v[2]^2) + v[3]^2).
ExtReal VecLength(Vec3 v);
// a[i] = a[i] - b[i].
void VecSubtract(Vec3& a, Vec3 b);
// dst = src scaled by the reciprocal of its length, formed once.
// Open case: a vector of length 0 (including one so short that its squared
// length underflows to 0) has no direction; dst becomes a copy of src, and no
// division is executed.
void VecNormalize(Vec3& dst, Vec3 src);
