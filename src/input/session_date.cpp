/*
 * Checks text against a date grammar with one cursor, `at`, that the helpers share and move from
 * left to right, so they must be called in the order of the characters. Optional parts succeed
 * without moving it, and a failure ends the whole check, so nothing is rewound. IsIsoDate accepts
 * only when the cursor has reached the end.
 */
#include "input/session_date.h"

#include <cstddef>

namespace {

// Reads `count` digits at `at` into value; false when they are not all digits.
bool Digits(std::string_view text, std::size_t& at, std::size_t count, int& value) {
  if (text.size() < at + count) return false;
  value = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const char c = text[at + i];
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  // Moved only after all digits matched; on failure `value` may hold a partial number.
  at += count;
  return true;
}

bool Take(std::string_view text, std::size_t& at, char c) {
  if (at >= text.size() || text[at] != c) return false;
  ++at;
  return true;
}

int DaysIn(int year, int month) {
  constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

bool CalendarDate(std::string_view text, std::size_t& at) {
  int year = 0, month = 0, day = 0;
  if (!Digits(text, at, 4, year) || !Take(text, at, '-') || !Digits(text, at, 2, month) ||
      !Take(text, at, '-') || !Digits(text, at, 2, day)) {
    return false;
  }
  // The month range is tested first because DaysIn indexes its table with month - 1.
  return month >= 1 && month <= 12 && day >= 1 && day <= DaysIn(year, month);
}

bool HoursMinutes(std::string_view text, std::size_t& at) {
  int hour = 0, minute = 0;
  return Digits(text, at, 2, hour) && hour < 24 && Take(text, at, ':') &&
         Digits(text, at, 2, minute) && minute < 60;
}

bool TimeOfDay(std::string_view text, std::size_t& at) {
  if (!HoursMinutes(text, at)) return false;
  if (!Take(text, at, ':')) return true;
  int second = 0;
  // 60 is a leap second.
  if (!Digits(text, at, 2, second) || second > 60) return false;
  if (!Take(text, at, '.')) return true;
  const std::size_t first = at;
  int digit = 0;
  // Digits itself advances `at`, so the body is empty; "10:30:05." leaves at == first and fails.
  while (at < text.size() && Digits(text, at, 1, digit)) {
  }
  return at > first;
}

bool Zone(std::string_view text, std::size_t& at) {
  if (Take(text, at, 'Z')) return true;
  if (!Take(text, at, '+') && !Take(text, at, '-')) return true;
  return HoursMinutes(text, at);
}

}  // namespace

bool IsIsoDate(std::string_view text) {
  std::size_t at = 0;
  if (!CalendarDate(text, at)) return false;
  if (at == text.size()) return true;
  if (!Take(text, at, 'T') && !Take(text, at, ' ')) return false;
  // Zone accepts unknown characters as "no zone"; the end test rejects them: "2024-05-01T10:30x"
  // stops at 16 of 17.
  return TimeOfDay(text, at) && Zone(text, at) && at == text.size();
}
