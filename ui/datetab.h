// Calendar tables shared by the date routines.
#pragma once

namespace ui_date {

inline bool isLeap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// Days before month m (1..12) of a common year: three hexadecimal digits a month.
inline int daysBefore(int month) {
  static const char table[] = "00001F03B05A0780970B50D40F311113014E";
  if (month < 1 || month > 12) return 0;
  int value = 0;
  for (int i = 0; i < 3; ++i) {
    const char c = table[3 * (month - 1) + i];
    value = value * 16 + (c <= '9' ? c - '0' : c - 'A' + 10);
  }
  return value;
}

// Length of month m (1..12) of a common year: two decimal digits a month.
inline int monthLength(int month) {
  static const char table[] = "312831303130313130313031";
  if (month < 1 || month > 12) return 0;
  return (table[2 * (month - 1)] - '0') * 10 + (table[2 * (month - 1) + 1] - '0');
}

}  // namespace ui_date
