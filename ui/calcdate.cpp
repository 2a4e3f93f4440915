#include "support/text.h"
#include "ui/ui.h"

void CALCDATE(const std::string& dateText, float days, std::int16_t subtract, std::string& newDate,
              std::int16_t& status) {
  status = 0;
  if (days == 0) {
    newDate = dateText;
    return;
  }
  std::int16_t month = 0, day = 0, year = 0, valid = 0;
  PARSDATE(month, day, year, dateText);
  CHEKDATE(month, day, year, valid);
  if (valid != 0) {
    status = 2;
    return;
  }
  float dayNumber = 0;
  DATEA2R(month, day, year, dayNumber);
  dayNumber = subtract != 0 ? dayNumber - days : dayNumber + days;
  DATER2A(month, day, year, dayNumber);
  CHEKDATE(month, day, year, valid);
  if (valid != 0) {
    status = 3;
    return;
  }
  newDate = std::string(8, ' ');
  FMTDATE(month, day, year, newDate);
}
