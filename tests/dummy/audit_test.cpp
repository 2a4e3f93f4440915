// The entry layout, independent of the program.
#include <gtest/gtest.h>

#include <cerrno>

#include "dummy/audit.h"
#include "tests/dos/drive_fixture.h"

namespace {

// The ten widths add to 90 (4+25+15+5+5+5+10+10+8+3); an empty field such as duration becomes
// blanks, and the last three bytes are always blanks.
TEST(AuditEntry, FieldsArePaddedAndCutToTheirWidths) {
  AuditRecord rec;
  rec.entryTag = "ABCDEFG";                          // cut to 4
  rec.subject = "SYSTEM ERROR";                      // padded to 25
  rec.activity = "Shell Access and then some more";  // cut to 15
  rec.startTime = "10:59:59";                        // cut to 5
  rec.endTime = "11:00";
  rec.duration = "";
  rec.outcome = "Attempted";
  rec.object = "DOS Shell";
  rec.date = "03-01-1994";  // cut to 8
  const std::string entry = auditEntry(rec);
  ASSERT_EQ(entry.size(), 90u);
  EXPECT_EQ(entry,
            "ABCD"
            "SYSTEM ERROR             "
            "Shell Access an"
            "10:59"
            "11:00"
            "     "
            "Attempted "
            "DOS Shell "
            "03-01-19"
            "   ");
  // Splitting back does not trim, so fields keep their padding and cut dates stay cut.
  const AuditRecord back = auditSplit(entry);
  EXPECT_EQ(back.subject, "SYSTEM ERROR             ");
  EXPECT_EQ(back.date, "03-01-19");
}

TEST(AuditEntry, ClockTextsBecomeFieldValues) {
  EXPECT_EQ(auditDay("03-01-1994"), "03-01-94");
  EXPECT_EQ(auditDay("12-31-2099"), "12-31-99");
  EXPECT_EQ(auditTime("23:59:59"), "23:59");
  struct Case {
    const char* start;
    const char* end;
    const char* duration;
  };
  // Elapsed time drops seconds and wraps past midnight: 08:15:30 to 09:20:10 is 3880 s, 64 min,
  // "01:04"; 10:00 to 09:00 counts as the next day, 23 hours.
  for (const Case& c : {Case{"23:59:59", "00:00:00", "00:00"}, Case{"10:59:59", "11:00:00", "00:00"},
                        Case{"10:00:00", "09:00:00", "23:00"}, Case{"08:15:30", "09:20:10", "01:04"}}) {
    EXPECT_EQ(auditElapsed(c.start, c.end), c.duration) << c.start << " to " << c.end;
  }
}

}  // namespace

// Appending on a full disk: nothing torn, tried again for a while.
class AuditAppend : public DosDrive {};

TEST_F(AuditAppend, FullDiskIsTriedAgainThenGivenUp) {
  put("TARVIK/AUDIT.ACT", std::string(90, 'a'));
  const std::string entry(90, 'b');
  std::int16_t err = -1;
  platform::dos::failNext(platform::dos::Fault::Write, ENOSPC, 46);
  // With a last argument of 5 the write gets through and err ends 0.
  auditAppend("\\TARVIK\\AUDIT.ACT", entry, err, 5);
  EXPECT_EQ(err, 0);
  EXPECT_EQ(get("TARVIK/AUDIT.ACT"), std::string(90, 'a') + entry);

  platform::dos::failNext(platform::dos::Fault::Write, ENOSPC, 46);
  // With 0 it gives up, err ends -1, and the file keeps exactly what it held before: nothing is
  // torn.
  auditAppend("\\TARVIK\\AUDIT.ACT", entry, err, 0);
  EXPECT_EQ(err, -1);
  EXPECT_EQ(auditErrText(err), "the disk stayed full");
  EXPECT_EQ(get("TARVIK/AUDIT.ACT"), std::string(90, 'a') + entry);
}
