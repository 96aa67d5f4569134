#include "numerics/ode_step.h"
