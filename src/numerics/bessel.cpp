#include "numerics/bessel.h"

bool BuildBesselTables() { return true; }
