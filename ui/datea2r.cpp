/*
 * Counts the days from 1 January 1899 (day 0) to the given date, taking years below 100 as 19xx; 1
 * January 1900 gives 365.
 */
#include "ui/datetab.h"
#include "ui/ui.h"

void DATEA2R(std::int16_t month, std::int16_t day, std::int16_t year, float& dayNumber) {
  const int y = year < 100 ? year + 1900 : year;
  float n = 0;
  for (int i = 1899; i < y; ++i) n += ui_date::isLeap(i) ? 366.0f : 365.0f;
  n += static_cast<float>(day - 1 + ui_date::daysBefore(month));
  if (ui_date::isLeap(y) && month > 2) n += 1;
  dayNumber = n;
}
