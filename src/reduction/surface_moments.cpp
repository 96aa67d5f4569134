// The six moments' steps: on x87 one block of register-stack code, elsewhere
// StepMoment for each.
#include "reduction/surface_moments.h"

// Unoptimised (a debug build), GCC cannot give the block's fourteen memory
// operands registers to address them, and the compiled form serves.
#if defined(__GNUC__) && defined(__OPTIMIZE__) && (defined(__x86_64__) || defined(__i386__))
// On x87 the six steps are one block whose only memory traffic is the
// heights, the moments and the two radii: the step, the half step, x and xEnd
// stay on the register stack for all six, and each radius power is formed
// there from its radius, where the compiled form keeps the twelve powers, the
// step and the heights in memory and reloads them for every component (an
// 80-bit load or store costs as much as several multiplications). Each value
// is formed by the operations of StepMoment in its order: h = xEnd - x, the
// half step h * 0.5, the midpoint as half step plus x, r^2 = r r,
// r^3 = r^2 r and r^4 = r^2 r^2; only commutative operands trade places.
//
// The stack holds, from its top: the component's work, then hh = h/2, h,
// xEnd, x. A component pushes its start y0 (st0), forms its stage values
// above it and pops it.

// The power of the radius at the top of the stack for components 3 to 6.
#define ZONAL_POWER3 ""
#define ZONAL_POWER4 "fmul %%st(0), %%st\n\t"
#define ZONAL_POWER5 "fld %%st(0)\n\tfmul %%st(0), %%st\n\tfmulp %%st, %%st(1)\n\t"
#define ZONAL_POWER6 "fmul %%st(0), %%st\n\tfmul %%st(0), %%st\n\t"

// Component 2: k = z.
#define ZONAL_MOMENT2                                               \
  "fldt %[y2]\n\t"                       /* y0 hh h xEnd x */       \
  "fldt %[z0]\n\tfmul %%st(2), %%st\n\t" /* hh k0 */                \
  "fadd %%st(1), %%st\n\t"               /* acc = hh k0 + y0 */     \
  "fldt %[z1]\n\tfmul %%st(3), %%st\n\t" /* hh k1, acc, y0, hh */   \
  "fadd %%st(2), %%st\n\t"               /* Y2 = hh k1 + y0 */      \
  "fadd %%st(0), %%st\n\t"               /* Y2 * 2 */               \
  "faddp %%st, %%st(1)\n\t"              /* acc = Y2 * 2 + acc */   \
  "fldt %[z2]\n\tfmul %%st(4), %%st\n\t" /* h k2, acc, y0, hh, h */ \
  "fadd %%st(2), %%st\n\t"               /* Y3 = h k2 + y0 */       \
  "faddp %%st, %%st(1)\n\t"              /* acc = acc + Y3 */       \
  "fldt %[z3]\n\tfmul %%st(3), %%st\n\t" /* hh k3, acc, y0, hh */   \
  "faddp %%st, %%st(1)\n\t"              /* hh k3 + acc */          \
  "fsub %%st(1), %%st\n\t"               /* - y0 */                 \
  "fdivs %[three]\n\t"                   /* / 3 */                  \
  "fstpt %[y2]\n\tfstp %%st(0)\n\t"      /* hh h xEnd x */

// Components 3 to 6: k = z r^p, with the power POWER formed in place.
#define ZONAL_MOMENT_R(Y, POWER)                                                     \
  "fldt %[" #Y                                                                       \
  "]\n\t"                                 /* y0 hh h xEnd x */                       \
  "fld %%st(4)\n\t" POWER                 /* p(x) y0 hh h xEnd x */                  \
  "fldt %[z0]\n\tfmulp %%st, %%st(1)\n\t" /* k0 */                                   \
  "fmul %%st(2), %%st\n\t"                /* hh k0 */                                \
  "fadd %%st(1), %%st\n\t"                /* acc = hh k0 + y0 */                     \
  "fld %%st(5)\n\tfadd %%st(3), %%st\n\t" /* xm = x + hh, acc, y0, hh, h, xEnd, x */ \
      POWER                               /* p(xm) */                                \
  "fldt %[z1]\n\tfmul %%st(1), %%st\n\t"  /* k1, p(xm), acc, y0, hh */               \
  "fmul %%st(4), %%st\n\t"                /* hh k1 */                                \
  "fadd %%st(3), %%st\n\t"                /* Y2 = hh k1 + y0 */                      \
  "fadd %%st(0), %%st\n\t"                /* Y2 * 2 */                               \
  "faddp %%st, %%st(2)\n\t"               /* p(xm), acc = Y2 * 2 + acc, y0 */        \
  "fldt %[z2]\n\tfmulp %%st, %%st(1)\n\t" /* k2, acc, y0, hh, h */                   \
  "fmul %%st(4), %%st\n\t"                /* h k2 */                                 \
  "fadd %%st(2), %%st\n\t"                /* Y3 = h k2 + y0 */                       \
  "faddp %%st, %%st(1)\n\t"               /* acc = acc + Y3, y0, hh, h, xEnd */      \
  "fld %%st(4)\n\t" POWER                 /* p(xEnd), acc, y0, hh */                 \
  "fldt %[z3]\n\tfmulp %%st, %%st(1)\n\t" /* k3, acc, y0, hh */                      \
  "fmul %%st(3), %%st\n\t"                /* hh k3 */                                \
  "faddp %%st, %%st(1)\n\t"               /* hh k3 + acc */                          \
  "fsub %%st(1), %%st\n\t"                /* - y0 */                                 \
  "fdivs %[three]\n\t"                    /* / 3 */                                  \
  "fstpt %[" #Y "]\n\tfstp %%st(0)\n\t"   /* hh h xEnd x */

// Component 7: k = z z r.
#define ZONAL_MOMENT7                                                                \
  "fldt %[y7]\n\t"                        /* y0 hh h xEnd x */                       \
  "fldt %[z0]\n\tfmul %%st(0), %%st\n\t"  /* z0 z0, y0, hh, h, xEnd, x */            \
  "fmul %%st(5), %%st\n\t"                /* k0 = z0 z0 x */                         \
  "fmul %%st(2), %%st\n\t"                /* hh k0 */                                \
  "fadd %%st(1), %%st\n\t"                /* acc = hh k0 + y0 */                     \
  "fld %%st(5)\n\tfadd %%st(3), %%st\n\t" /* xm = x + hh, acc, y0, hh, h, xEnd, x */ \
  "fldt %[z1]\n\tfmul %%st(0), %%st\n\t"  /* z1 z1, xm */                            \
  "fmul %%st(1), %%st\n\t"                /* k1 = z1 z1 xm, xm, acc, y0, hh */       \
  "fmul %%st(4), %%st\n\t"                /* hh k1 */                                \
  "fadd %%st(3), %%st\n\t"                /* Y2 = hh k1 + y0 */                      \
  "fadd %%st(0), %%st\n\t"                /* Y2 * 2 */                               \
  "faddp %%st, %%st(2)\n\t"               /* xm, acc = Y2 * 2 + acc, y0 */           \
  "fldt %[z2]\n\tfmul %%st(0), %%st\n\t"  /* z2 z2, xm */                            \
  "fmulp %%st, %%st(1)\n\t"               /* k2, acc, y0, hh, h */                   \
  "fmul %%st(4), %%st\n\t"                /* h k2 */                                 \
  "fadd %%st(2), %%st\n\t"                /* Y3 = h k2 + y0 */                       \
  "faddp %%st, %%st(1)\n\t"               /* acc = acc + Y3, y0, hh, h, xEnd */      \
  "fldt %[z3]\n\tfmul %%st(0), %%st\n\t"  /* z3 z3, acc, y0, hh, h, xEnd */          \
  "fmul %%st(5), %%st\n\t"                /* k3 = z3 z3 xEnd */                      \
  "fmul %%st(3), %%st\n\t"                /* hh k3 */                                \
  "faddp %%st, %%st(1)\n\t"               /* hh k3 + acc */                          \
  "fsub %%st(1), %%st\n\t"                /* - y0 */                                 \
  "fdivs %[three]\n\t"                    /* / 3 */                                  \
  "fstpt %[y7]\n\tfstp %%st(0)\n\t"       /* hh h xEnd x */

void StepMoments(const ExtReal (&z)[4], const ExtReal& x, const ExtReal& xEnd, RealView1 y) {
  static constexpr float kHalf = 0.5F;
  static constexpr float kThree = 3.0F;
  ExtReal& y2 = y[2];
  ExtReal& y3 = y[3];
  ExtReal& y4 = y[4];
  ExtReal& y5 = y[5];
  ExtReal& y6 = y[6];
  ExtReal& y7 = y[7];
  __asm__(
      "fldt %[x]\n\t"
      "fldt %[xEnd]\n\t"
      "fld %%st(0)\n\tfsub %%st(2), %%st\n\t"  // h = xEnd - x, xEnd, x
      "fld %%st(0)\n\tfmuls %[half]\n\t"       // hh = h * 0.5, h, xEnd, x
      ZONAL_MOMENT2 ZONAL_MOMENT_R(y3, ZONAL_POWER3) ZONAL_MOMENT_R(y4, ZONAL_POWER4)
          ZONAL_MOMENT_R(y5, ZONAL_POWER5) ZONAL_MOMENT_R(y6, ZONAL_POWER6) ZONAL_MOMENT7
      "fstp %%st(0)\n\tfstp %%st(0)\n\tfstp %%st(0)\n\tfstp %%st(0)"
      : [y2] "+m"(y2), [y3] "+m"(y3), [y4] "+m"(y4), [y5] "+m"(y5), [y6] "+m"(y6), [y7] "+m"(y7)
      : [z0] "m"(z[0]), [z1] "m"(z[1]), [z2] "m"(z[2]), [z3] "m"(z[3]), [x] "m"(x),
        [xEnd] "m"(xEnd), [half] "m"(kHalf), [three] "m"(kThree)
      : "st", "st(1)", "st(2)", "st(3)", "st(4)", "st(5)", "st(6)", "st(7)");
}

#undef ZONAL_POWER3
#undef ZONAL_POWER4
#undef ZONAL_POWER5
#undef ZONAL_POWER6
#undef ZONAL_MOMENT2
#undef ZONAL_MOMENT_R
#undef ZONAL_MOMENT7
#else
void StepMoments(const ExtReal (&z)[4], const ExtReal& x, const ExtReal& xEnd, RealView1 y) {
  const ExtReal h = xEnd - x;
  const ExtReal xm = h * 0.5L + x;
  const MomentRadius radius[4] = {MomentRadiusOf(x), MomentRadiusOf(xm), MomentRadiusOf(xm),
                                  MomentRadiusOf(xEnd)};
  StepMomentsOnRadii(z, radius, h, y);
}
#endif
