// Every input and result of a run as one JSON document, for other tools. Key
// names carry their units (_mm, _nm, _waves, _arcsec, _percent); the layout is
// described in doc/zonal-json.md and checked by doc/zonal-json.schema.json.
#pragma once

#include <string>

#include "results/run_results.h"

// The document as text, indented, ending with a line feed. Numbers are the
// extended-precision values rounded to binary64 and written with enough
// digits to read back to the same binary64. Texts from the input that are not
// valid UTF-8 have each bad byte replaced by U+FFFD.
std::string JsonExport(const RunResults& results);
