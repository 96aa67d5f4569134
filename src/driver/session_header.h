// The session a sheet records, as a run says it after the final summary, at the
// head of the blocks that follow it (a classic file has no session, so its
// transcript is left as it is).
#pragma once

#include <string>
#include <vector>

#include "model/session_log.h"
#include "numerics/ext_real.h"

// "45" for whole minutes, else one decimal: "12.5".
std::string MinutesText(ExtReal minutes);

// "Session: DATE", "Work: WORK (N min)", "Notes: NOTES", each only when given;
// none for an empty log.
std::vector<std::string> SessionHeaderLines(const SessionLog& log);
