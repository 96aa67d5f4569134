#include "numerics/vec3.h"
