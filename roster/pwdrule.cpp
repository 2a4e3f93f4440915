/*
 * Turns stored dates and week counts into day numbers to decide whether a user's password change
 * is due.
 */
#include "roster/pwdrule.h"

#include <cctype>
#include <cstdlib>

#include "support/text.h"
#include "ui/ui.h"

namespace {
bool digit(char c) { return c >= '0' && c <= '9'; }

// changeWeeks as a decimal number; empty or not a number reads as 0.
float weeksOf(const std::string& text) {
  // Reads leading spaces, an optional sign, then digits and dots. With no digit it gives 0, so
  // "12" reads 12 and "x" reads 0.
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  std::size_t end = i;
  if (end < text.size() && (text[end] == '-' || text[end] == '+')) ++end;
  bool any = false;
  while (end < text.size() && (digit(text[end]) || text[end] == '.')) any |= digit(text[end++]);
  if (!any) return 0;
  return std::strtof(text.substr(i, end - i).c_str(), nullptr);
}
}  // namespace

bool storedDay(const std::string& text, std::int16_t thisYear, float& dayNumber) {
  if (text.size() < 8) return false;
  for (std::size_t i : {0, 1, 3, 4, 6, 7})
    if (!digit(text[i])) return false;
  std::int16_t month = 0, day = 0, year = 0, status = 0;
  PARSDATE(month, day, year, text.substr(0, 8));
  const int top = thisYear + 10;
  // With thisYear 2026, top is 2036. For stored 37, (2036 - 37) % 100 is 99, giving 1937; for
  // stored 05 the remainder is 31, giving 2005.
  year = static_cast<std::int16_t>(top - ((top - year) % 100 + 100) % 100);
  CHEKDATE(month, day, year, status);
  if (status != 0) return false;
  DATEA2R(month, day, year, dayNumber);
  return true;
}

bool passwordDue(const UserRecord& rec, std::int16_t month, std::int16_t day, std::int16_t year) {
  if (isDeletedUser(rec)) return false;
  if (rec.ownPassword == "Y") return false;
  float changed = 0;
  if (!storedDay(rec.lastChange, year, changed)) return true;
  float today = 0;
  DATEA2R(month, day, year, today);
  const float due = changed + 7 * weeksOf(rec.changeWeeks);
  // Due from the due day itself on: with 12 weeks, a change on day N falls due on day N + 84.
  return !(due - today > 0);
}
