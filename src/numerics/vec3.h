// Three-component vectors for the reflection geometry of a fixed source.
#pragma once

#include "numerics/ext_real.h"
#include "numerics/indexed_array.h"

using Vec3 = FixedArray<ExtReal, 3>;

ExtReal VecDot(Vec3 a, Vec3 b);
void VecCopy(Vec3& dst, Vec3 src);
void VecScale(Vec3& v, ExtReal s);
ExtReal VecLength(Vec3 v);
void VecSubtract(Vec3& a, Vec3 b);
void VecNormalize(Vec3& dst, Vec3 src);
