/*
 * Tests the date routines in ui.h. DATEA2R and DATER2A convert between month, day and year and a
 * float day number, with 1 January 1899 as day 0. CHEKDATE validates a date and widens two-digit
 * years in place. CALCDATE adds or subtracts days on a text date and writes the result with a
 * two-digit year. STRIP removes edge bytes. Tables pin exact values at the edges: the non-leap
 * year 1900, the years 1899 and 9999, and two-digit years read as 19xx.
 */
#include <gtest/gtest.h>

#include "ui/ui.h"

namespace {

struct DayCase {
  std::int16_t month, day, year;
  float number;
};

TEST(DateLibrary, DayNumbersBothWays) {
  // Every case converts both ways. 1/1/1900 is 365, and 3/1/1900 is 365 + 31 + 28 = 424 because
  // 1900 is not a leap year. 1904 is a leap year, so 12/30 and 12/31 are 2189 and 2190.
  const DayCase cases[] = {
      {1, 1, 1899, 0},      {1, 1, 1900, 365},       {12, 31, 1904, 2190}, {12, 30, 1904, 2189},
      {3, 1, 1904, 1885},   {2, 29, 2000, 36948},    {1, 1, 2000, 36889},  {12, 31, 9999, 2958828},
      {12, 31, 1899, 364},  {3, 1, 1900, 424},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.month << "/" << c.day << "/" << c.year);
    float n = -1;
    DATEA2R(c.month, c.day, c.year, n);
    EXPECT_EQ(n, c.number);
    std::int16_t m = 0, d = 0, y = 0;
    DATER2A(m, d, y, c.number);
    EXPECT_EQ(m, c.month);
    EXPECT_EQ(d, c.day);
    EXPECT_EQ(y, c.year);
  }
}

TEST(DateLibrary, TwoDigitYearCountsAsNineteenHundreds) {
  float a = 0, b = 0;
  DATEA2R(7, 4, 94, a);
  DATEA2R(7, 4, 1994, b);
  EXPECT_EQ(a, b);
}

TEST(DateLibrary, UnreachableDayNumbersEndInsteadOfLooping) {
  std::int16_t m = 0, d = 0, y = 0;
  // A huge or NaN day number stops at year 32767, the int16 maximum.
  DATER2A(m, d, y, 1e30f);
  EXPECT_EQ(y, 32767);
  DATER2A(m, d, y, std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(y, 32767);
  // A negative day number ends at 12/31/1898, as pinned here.
  DATER2A(m, d, y, -10);
  EXPECT_EQ(y, 1898);
  EXPECT_EQ(m, 12);
  EXPECT_EQ(d, 31);
}

struct CheckCase {
  std::int16_t month, day, year;
  std::int16_t status, yearAfter;
};

TEST(DateLibrary, CheckDate) {
  // Status 0 means valid and -1 invalid. Years 94 and 0 are widened to 1994 and 1900, but 100 is
  // not. The accepted range runs from 1900 to 9999. 2/29 passes in 1996 and 2000 but fails in 1900
  // and 1997.
  const CheckCase cases[] = {
      {2, 29, 2000, 0, 2000}, {2, 29, 1996, 0, 1996},  {2, 29, 1900, -1, 1900}, {2, 29, 1997, -1, 1997},
      {4, 31, 1994, -1, 1994}, {4, 30, 1994, 0, 1994}, {7, 4, 94, 0, 1994},     {2, 29, 0, -1, 1900},
      {1, 0, 1994, -1, 1994},  {13, 1, 1994, -1, 1994}, {0, 1, 1994, -1, 1994}, {12, 32, 1994, -1, 1994},
      {1, 1, 10000, -1, 10000}, {1, 1, 1899, -1, 1899}, {12, 31, 9999, 0, 9999}, {1, 1, 100, -1, 100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.month << "/" << c.day << "/" << c.year);
    std::int16_t year = c.year, status = 99;
    CHEKDATE(c.month, c.day, year, status);
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(year, c.yearAfter);
  }
}

struct CalcCase {
  const char* text;
  float days;
  std::int16_t subtract;
  const char* result;  // newDate afterwards
  std::int16_t status;
};

TEST(DateLibrary, CalcDate) {
  // Status 2 marks an invalid input date and leaves newDate alone, and status 3 marks a result
  // outside 1900 to 9999. A zero day count copies the text as it is, even when it is not a date. A
  // subtract value of -1 or 1 subtracts the days; 0 adds them.
  const CalcCase cases[] = {
      {"12-25-93", 14, 0, "01/08/94", 0},
      {"01-08-94", 14, -1, "12/25/93", 0},
      {"12/25/1993", 14, 0, "01/08/94", 0},
      {"02-28-96", 1, 0, "02/29/96", 0},
      {"02-30-94", 14, 0, "unchanged", 2},
      {"13-01-94", 1, 0, "unchanged", 2},
      {"xx-yy-zz", 0, 0, "xx-yy-zz", 0},
      {"02-30-94", 0, 0, "02-30-94", 0},
      {"01-05-00", 10, 1, "unchanged", 3},   // 1900 minus ten days
      {"12-31-99", 1, 0, "01/01/00", 0},     // 2000 is written with two digits
      {"12-31-99", 3000000, 0, "unchanged", 3},  // past 9999
      // Four-digit years stand as written; only years below 100 mean 19xx.
      {"01-01-1900", 1, 0, "01/02/00", 0},
      {"01-05-1900", 10, 1, "unchanged", 3},  // 1900 minus ten days, not 3799
      {"12-31-1899", 1, 0, "unchanged", 2},
      {"07-04-1850", 1, 0, "unchanged", 2},   // not 3750
      {"12-31-2099", 1, 0, "01/01/00", 0},
      {"03-01-0094", 1, 0, "03/02/94", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.text << " " << c.days);
    std::string newDate = "unchanged";
    std::int16_t status = 99;
    CALCDATE(c.text, c.days, c.subtract, newDate, status);
    EXPECT_EQ(newDate, c.result);
    EXPECT_EQ(status, c.status);
  }
}

TEST(DateLibrary, WrittenYear2000ReadsBackAs1900) {
  std::string next;
  std::int16_t status = 0;
  // The year 2000 is written as 00, and that text reads back as 1900 on the next call. Adding a
  // day still yields 01/02/00, and the numeric round trip of year 0 gives 1900.
  CALCDATE("12-31-99", 1, 0, next, status);
  ASSERT_EQ(next, "01/01/00");
  std::string again;
  CALCDATE(next, 1, 0, again, status);
  EXPECT_EQ(again, "01/02/00");
  std::int16_t m = 0, d = 0, y = 0;
  float n = 0;
  DATEA2R(1, 2, 0, n);
  DATER2A(m, d, y, n);
  EXPECT_EQ(y, 1900);
}

TEST(Strip, RemovesControlsAndBlanksAtBothEnds) {
  // Control bytes and blanks are cut at both ends only; inner blanks and high bytes such as E9h
  // stay.
  const std::pair<std::string, std::string> cases[] = {
      {"  \tword\r", "word"}, {"   ", ""}, {"", ""}, {"a b", "a b"}, {std::string("\0x\x1f", 3), "x"},
      {"\xE9t\xE9 ", "\xE9t\xE9"},
  };
  for (const auto& [in, out] : cases) {
    std::string s = in;
    STRIP(s);
    EXPECT_EQ(s, out);
  }
}

}  // namespace
