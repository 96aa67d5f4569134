// What a sheet says of the session it records: when the mirror was tested, what
// was done to it since the test before, and remarks. A comparison of sessions
// orders them by date; a run shows them in its header and its exports.
#pragma once

#include <optional>
#include <string>

#include "numerics/ext_real.h"

struct SessionLog {
  std::string date;                // ISO 8601 date or date-time as written, or empty
  std::string notes;               // free text, one line, or empty
  std::string work;                // what was done since the previous test, or empty
  std::optional<ExtReal> minutes;  // polishing time since the previous test, >= 0

  bool Any() const { return !date.empty() || !notes.empty() || !work.empty() || minutes; }
};
