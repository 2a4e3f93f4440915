#include "support/text.h"
#include "ui/ui.h"

namespace {

// The year of a ten-character date text as PARSDATE reads its digits (the
// running value keeps its low 8 bits before each multiplication), but not
// widened: PARSDATE adds 1900 to every year up to 1900, which would turn a
// written 1900 into 3800. CHEKDATE widens the years below 100 that stand for
// 19xx.
std::int16_t fourDigitYear(const std::string& text) {
  int value = 0;
  for (std::size_t n = 6; n < 10; ++n) value = (value & 0xFF) * 10 + (static_cast<std::uint8_t>(text[n]) - '0');
  return static_cast<std::int16_t>(value);
}

}  // namespace

void CALCDATE(const std::string& dateText, float days, std::int16_t subtract, std::string& newDate,
              std::int16_t& status) {
  status = 0;
  if (days == 0) {
    newDate = dateText;
    return;
  }
  std::int16_t month = 0, day = 0, year = 0, valid = 0;
  PARSDATE(month, day, year, dateText);
  if (dateText.size() == 10) year = fourDigitYear(dateText);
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
