#include "numerics/cholesky.h"
