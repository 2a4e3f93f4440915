#include <cmath>

#include "ui/datetab.h"
#include "ui/ui.h"

void DATER2A(std::int16_t& month, std::int16_t& day, std::int16_t& year, float dayNumber) {
  float d = dayNumber;
  int y = 1899;
  // The year stops at the largest 16-bit value: a larger or undefined day
  // number must neither wrap the year nor keep the loop going.
  while (d >= 365 && y < 32767) {
    d -= 365;
    if (ui_date::isLeap(y)) d -= 1;
    ++y;
  }
  if (std::isnan(d) || d >= 365) {
    year = 32767;
    month = 12;
    day = 31;
    return;
  }
  if (d < 0) {
    year = static_cast<std::int16_t>(y - 1);
    month = 12;
    day = 31;
    return;
  }
  d += 1;
  int m = 1;
  float length = 31;
  while (d > length && m < 12) {
    d -= length;
    ++m;
    length = static_cast<float>(ui_date::monthLength(m) + (m == 2 && ui_date::isLeap(y) ? 1 : 0));
  }
  year = static_cast<std::int16_t>(y);
  month = static_cast<std::int16_t>(m);
  day = static_cast<std::int16_t>(std::nearbyint(d));
}
