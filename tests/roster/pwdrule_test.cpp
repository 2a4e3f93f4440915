// The due rule on a table of users and days.
#include <gtest/gtest.h>

#include "roster/pwdrule.h"

namespace {
UserRecord user(const std::string& lastChange, const std::string& weeks, const std::string& own = "N") {
  UserRecord rec;
  rec.name = "SMITH JOHN";
  rec.ownPassword = own;
  rec.lastChange = lastChange;
  rec.changeWeeks = weeks;
  return rec;
}
}  // namespace

TEST(PasswordDue, Table) {
  const struct {
    const char* lastChange;
    const char* weeks;
    const char* own;
    int month, day, year;
    bool due;
  } cases[] = {
      {"03-01-94", "12", "N", 5, 23, 1994, false},  // 84 days later is 24 May
      {"03-01-94", "12", "N", 5, 24, 1994, true},
      {"03-01-94", "12", "Y", 5, 24, 1994, false},  // chooses his own password
      {"03-01-94", "", "N", 3, 1, 1994, true},      // no interval: due at once
      {"03-01-94", "0", "N", 2, 28, 1994, false},
      {"03-01-26", "12", "N", 5, 23, 2026, false},  // not 1926
      {"03-01-26", "12", "N", 5, 24, 2026, true},
      {"12-12-26", "4", "N", 12, 12, 2026, false},
      {"01-15-37", "1", "N", 12, 12, 2026, true},   // 1937, the oldest year read back
      {"01-15-36", "1", "N", 12, 12, 2026, false},  // 2036
      {"12-30-99", "2", "N", 1, 12, 2000, false},   // across the century
      {"12-30-99", "2", "N", 1, 13, 2000, true},
      {"        ", "4", "N", 12, 12, 2026, true},   // no valid change date
      {"02-30-26", "4", "N", 12, 12, 2026, true},
      {"xx-yy-zz", "4", "N", 12, 12, 2026, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(passwordDue(user(c.lastChange, c.weeks, c.own), static_cast<std::int16_t>(c.month),
                          static_cast<std::int16_t>(c.day), static_cast<std::int16_t>(c.year)),
              c.due)
        << c.lastChange << " + " << c.weeks << " weeks on " << c.month << "/" << c.day << "/" << c.year;
  }
}

TEST(PasswordDue, DeletedRecordsNeverDue) {
  UserRecord rec = user("        ", "");
  rec.name = "DELETED                  ";
  EXPECT_FALSE(passwordDue(rec, 12, 12, 2026));
}
