// The report's section on astigmatism: what the sheet's diameters, read from
// one zero, show of it, or why they cannot; the console's words.
#pragma once

#include <string>

#include "model/diameter_astigmatism.h"

// "<h2>Astigmatism</h2>" and a paragraph per line of AstigmatismLines; empty
// when nothing was asked.
std::string AstigmatismSection(const DiameterAstigmatism& astigmatism);
