// When a user's password change falls due, as the due list and the reports
// decide it.
#pragma once
#include <cstdint>
#include <string>

#include "roster/userrec.h"

// The day number of a stored mm-dd-yy date. The two-digit year is the year
// ending in those digits within the hundred years that end ten years after
// thisYear (in 2026: 37..99 are 1937..1999, 00..36 are 2000..2036); reading
// it as 19xx would make every password due from 2000 on. False when the
// text is no valid date.
bool storedDay(const std::string& text, std::int16_t thisYear, float& dayNumber);

// True when the user's password change is due on the given day (month
// 1..12, day, four-digit year): from lastChange + 7 * changeWeeks days on.
// Deleted records and users who choose their own password are never due; a
// lastChange that is no valid date is due, since nothing shows a change.
bool passwordDue(const UserRecord& rec, std::int16_t month, std::int16_t day, std::int16_t year);
