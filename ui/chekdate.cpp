/*
 * Validates a month, day and year. It widens years 0..99 to 19xx through the year reference, then
 * sets status to -1 for anything out of range and 0 otherwise.
 */
#include "ui/datetab.h"
#include "ui/ui.h"

void CHEKDATE(std::int16_t month, std::int16_t day, std::int16_t& year, std::int16_t& status) {
  status = 0;
  // Written back to the caller: 99 becomes 1999, while a negative year stays as it is and fails
  // the range check.
  if (year >= 0 && year <= 99) year = static_cast<std::int16_t>(year + 1900);
  const bool leap = ui_date::isLeap(year);
  if (day < 1 || day > 31 || month < 1 || month > 12 || year < 1900 || year > 9999 ||
      ((month == 4 || month == 6 || month == 9 || month == 11) && day > 30) ||
      (month == 2 && day > (leap ? 29 : 28)))
    status = -1;
}
