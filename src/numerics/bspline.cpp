#include "numerics/bspline.h"
