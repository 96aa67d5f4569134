/*
 * Turns a session log into the lines a run prints, skipping each line whose fields are empty.
 */
#include "driver/session_header.h"

#include <cmath>
#include <cstdio>

std::string MinutesText(ExtReal minutes) {
  char text[64];
  // Only an exact whole number loses its decimal: 44.96 prints as "45.0", not "45".
  if (minutes == std::floor(minutes) && minutes < 1e9L) {
    std::snprintf(text, sizeof text, "%.0Lf", minutes);
  } else {
    std::snprintf(text, sizeof text, "%.1Lf", minutes);
  }
  return text;
}

std::vector<std::string> SessionHeaderLines(const SessionLog& log) {
  std::vector<std::string> lines;
  if (!log.date.empty()) lines.push_back("Session: " + log.date);
  if (!log.work.empty() || log.minutes) {
    std::string work = "Work: " + log.work;
    if (log.minutes) {
      const std::string time = MinutesText(*log.minutes) + " min";
      // Without work text the time stands bare, "Work: 45 min"; with it, it follows in brackets.
      work += log.work.empty() ? time : " (" + time + ")";
    }
    lines.push_back(work);
  }
  if (!log.notes.empty()) lines.push_back("Notes: " + log.notes);
  return lines;
}
