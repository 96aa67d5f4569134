// The JSON document of a comparison of sessions: its `compare` object.
#pragma once

#include <string>

#include "results/session_comparison.h"

std::string CompareJson(const SessionComparison& comparison, const std::string& version);
