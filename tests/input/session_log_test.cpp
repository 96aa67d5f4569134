// The session keys of a sheet (date, notes, work, minutes) and the dates that
// ISO 8601 allows.
#include <gtest/gtest.h>

#include <string>

#include "input/session_date.h"
#include "input/sheet_error.h"
#include "input/sheet_reader.h"

namespace {

// A complete sheet with no session key, so a case that adds one is refused for that key alone.
const std::string kSheet =
    "title = \"t\"\n"  // 1
    "diameter = 200\n"
    "test = \"foucault\"\n"
    "source = \"moving\"\n"
    "radii = [40, 70]\n"  // 5
    "[[set]]\n"
    "axial = [1, 2]\n";

std::string Session(const std::string& keys) { return keys + kSheet; }

TEST(SessionDateTest, TakesIsoDatesAndRefusesOthers) {
  for (const char* good :
       {"2026-03-14", "2024-02-29", "2026-03-14T21:05", "2026-03-14 21:05:30",
        "2026-03-14T21:05:30.25Z", "2026-03-14T21:05+01:00", "2026-03-14T23:59:60-05:30"}) {
    EXPECT_TRUE(IsIsoDate(good)) << good;
  }
  // Besides malformed text the list has dates that are well formed but impossible: 2026 is not a
  // leap year, April has 30 days, and hours end at 23. Second 60 passes above as a leap second, 61
  // does not.
  for (const char* bad :
       {"", "14.03.2026", "2026-3-14", "2026-02-29", "2026-13-01", "2026-04-31", "2026-03-14T24:00",
        "2026-03-14T21:60", "2026-03-14T21:05:61", "2026-03-14T21", "2026-03-14X",
        "2026-03-14T21:05:30.", "2026-03-14T21:05+1"}) {
    EXPECT_FALSE(IsIsoDate(bad)) << bad;
  }
}

TEST(SessionLogTest, ReadsTheSessionKeys) {
  const MeasurementSheet sheet = ParseSheet(
      Session("date = 2026-03-14\nnotes = \"cold room\"\nwork = \"W strokes\"\nminutes = 40\n"),
      "m.toml");
  EXPECT_EQ(sheet.session.date, "2026-03-14");
  EXPECT_EQ(sheet.session.notes, "cold room");
  EXPECT_EQ(sheet.session.work, "W strokes");
  ASSERT_TRUE(sheet.session.minutes);
  EXPECT_EQ(*sheet.session.minutes, 40.0L);
  // A bare date is a TOML date value and a quoted one is a string; both end up as text in
  // session.date.
  const MeasurementSheet quoted = ParseSheet(Session("date = \"2026-03-14T20:30\"\n"), "m.toml");
  EXPECT_EQ(quoted.session.date, "2026-03-14T20:30");
  const MeasurementSheet none = ParseSheet(kSheet, "m.toml");
  EXPECT_FALSE(none.session.Any());
}

TEST(SessionLogTest, BadSessionKeysGetOneLine) {
  const struct {
    // The bare 21:05:00 is a TOML time, so it fails as a date, while 20260314 is an integer and
    // fails on its type. In work, the doubled backslash leaves an escape that TOML turns into a
    // line break.
    std::string keys;
    std::string message;
  } cases[] = {
      {"date = \"14.03.2026\"\n",
       "m.toml:1: error: date: \"14.03.2026\" is not an ISO 8601 date (YYYY-MM-DD or "
       "YYYY-MM-DDTHH:MM)"},
      {"date = \"2026-02-30\"\n",
       "m.toml:1: error: date: \"2026-02-30\" is not an ISO 8601 date (YYYY-MM-DD or "
       "YYYY-MM-DDTHH:MM)"},
      {"date = 20260314\n", "m.toml:1: error: date: expected a date, found a number"},
      {"date = 21:05:00\n",
       "m.toml:1: error: date: \"21:05:00\" is not an ISO 8601 date (YYYY-MM-DD or "
       "YYYY-MM-DDTHH:MM)"},
      {"minutes = -5\n", "m.toml:1: error: minutes: must be 0 or above"},
      {"minutes = \"40\"\n", "m.toml:1: error: minutes: expected a number, found text"},
      {"notes = 3\n", "m.toml:1: error: notes: expected text, found a number"},
      {"work = \"a\\nb\"\n",
       "m.toml:1: error: work: must be one line of text, without control characters"},
  };
  for (const auto& c : cases) {
    try {
      ParseSheet(Session(c.keys), "m.toml");
      ADD_FAILURE() << c.keys << " accepted";
    } catch (const SheetError& e) {
      EXPECT_EQ(e.line(), c.message) << c.keys;
    }
  }
}

}  // namespace
