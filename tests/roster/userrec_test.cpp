// The user record: layout, GETREC and PUTREC.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

#include "roster/userrec.h"
#include "support/text.h"
#include "tests/roster/fixture.h"

namespace {

using rostertest::deletedRecord;
using rostertest::scrambled;
using rostertest::userRecord;

// The key and mask variables are cleared so scrambleStart sets up its default scrambling before
// each test.
class RosterUserRec : public testing::Test {
 protected:
  void SetUp() override {
    unsetenv("TARVIK_PWKEY");
    unsetenv("TARVIK_PWMASK");
    std::string problem;
    ASSERT_TRUE(scrambleStart(problem)) << problem;
  }
};

TEST_F(RosterUserRec, FieldsAreSplitAtTheirOffsets) {
  UserRecord rec;
  // A fixture record for number 7 with password ABC. GETREC returns each field as the text at its
  // offset; only the password is unscrambled and trimmed.
  GETREC(userRecord("JOHN SMITH", 7, "ABC"), rec);
  EXPECT_EQ(rec.name, rostertest::pad("JOHN SMITH", 25));
  EXPECT_EQ(rec.department, rostertest::pad("SALES", 10));
  EXPECT_EQ(rec.ownPassword, "N");
  EXPECT_EQ(rec.password, "ABC");
  EXPECT_EQ(rec.lastChange, "03-01-94");
  EXPECT_EQ(rec.userSince, "02-15-93");
  EXPECT_EQ(rec.lastLogonTime, "08:15");
  EXPECT_EQ(rec.lastLogonDate, "03/01/94");
  EXPECT_EQ(rec.changeWeeks, "12");
  EXPECT_EQ(rec.deleteOnExpire, "Y");
  EXPECT_EQ(rec.securityLevel, "6");
  EXPECT_EQ(rec.logonsMonth, "0012");
  EXPECT_EQ(rec.logonsYear, "0140");
  EXPECT_EQ(rec.blockData.size(), 1000u);
  EXPECT_EQ(rec.recordNumber, "7   ");
}

// PUTREC pads or cuts each field to its width and keeps only the first character of the one-byte
// field. It drops trailing blanks from the password before padding it to 8 and scrambling it.
TEST_F(RosterUserRec, BuildsTheRecordFieldByField) {
  UserRecord rec;
  rec.name = "ANN";
  rec.department = "A VERY LONG DEPARTMENT";  // cut to 10
  rec.ownPassword = "YES";                    // first character
  rec.password = "ABC   ";                    // trailing blanks go
  rec.lastChange = "03-01-94";
  rec.userSince = "03-01-94";
  rec.lastLogonTime = "00:00";
  rec.lastLogonDate = "00/00/00";
  rec.changeWeeks = "12";
  rec.deleteOnExpire = "N";
  rec.securityLevel = "6";
  rec.logonsMonth = "0000";
  rec.logonsYear = "0000";
  std::string buf;
  PUTREC(rec, 7, buf);
  ASSERT_EQ(buf.size(), 1089u);
  EXPECT_EQ(buf.substr(0, 25), rostertest::pad("ANN", 25));
  EXPECT_EQ(buf.substr(25, 10), "A VERY LON");
  EXPECT_EQ(buf.substr(35, 1), "Y");
  EXPECT_EQ(buf.substr(36, 8), scrambled("ABC"));
  // The 41 bytes are the two dates (8 + 8), time 5, logon date 8, weeks 2, the delete flag, the
  // level, and the two 4-digit counts.
  EXPECT_EQ(buf.substr(44, 41), "03-01-9403-01-9400:0000/00/0012N600000000");
  // blockData was never set, so its 1000 bytes are written as blanks.
  EXPECT_EQ(buf.substr(85, 1000), std::string(1000, ' '));
  EXPECT_EQ(buf.substr(1085), "7   ");
}

// The number is written as decimal text, left-justified in 4 bytes, with any further digits cut:
// 10000 gives "1000" and 32767 gives "3276".
TEST_F(RosterUserRec, RecordNumberDigits) {
  const std::pair<std::int16_t, const char*> cases[] = {{1, "1   "}, {9999, "9999"}, {10000, "1000"},
                                                        {32767, "3276"}};
  UserRecord rec;
  std::string buf;
  for (const auto& [n, text] : cases) {
    PUTREC(rec, n, buf);
    EXPECT_EQ(buf.substr(1085), text) << n;
  }
}

TEST_F(RosterUserRec, Passwords) {
  // Three letters: the letters and five blanks, scrambled; read back as typed.
  // Empty: 8 scrambled blanks, read back empty. Eight letters; nine are cut.
  const std::pair<std::string, std::string> cases[] = {
      {"ABC", "ABC"}, {"", ""}, {"ABCDEFGH", "ABCDEFGH"}, {"ABCDEFGHI", "ABCDEFGH"}, {"A B", "A B"}};
  UserRecord rec, back;
  std::string buf;
  for (const auto& [typed, stored] : cases) {
    rec.password = typed;
    PUTREC(rec, 1, buf);
    EXPECT_EQ(buf.substr(36, 8), scrambled(stored)) << typed;
    // Reading the bytes back must give the stored form. The inner blank in "A B" is kept because
    // only trailing blanks are dropped.
    GETREC(buf, back);
    EXPECT_EQ(back.password, stored) << typed;
  }
}

// With a mask of 0 a scrambled byte can be a blank; the password must still
// read back whole (unscrambled before trimming).
TEST_F(RosterUserRec, ScrambledBlankAtTheEndIsNotCut) {
  setenv("TARVIK_PWMASK", "0", 1);
  std::string problem;
  ASSERT_TRUE(scrambleStart(problem));
  // 'q' XOR 'Q' (key letter 8 mod 6 = 1) is a blank.
  UserRecord rec, back;
  rec.password = "ABCDEFGq";
  std::string buf;
  PUTREC(rec, 1, buf);
  // Byte 43 is the eighth password byte.
  EXPECT_EQ(buf[43], ' ');
  GETREC(buf, back);
  EXPECT_EQ(back.password, "ABCDEFGq");
  std::string again;
  // Writing the read record again gives the same bytes.
  PUTREC(back, 1, again);
  EXPECT_EQ(again, buf);
  // Restores the default scrambling for whatever runs next in the process.
  unsetenv("TARVIK_PWMASK");
  ASSERT_TRUE(scrambleStart(problem));
}

TEST_F(RosterUserRec, KeyAndMaskComeFromTheSettings) {
  setenv("TARVIK_PWKEY", "ABCDEF", 1);
  setenv("TARVIK_PWMASK", "7", 1);
  std::string problem;
  ASSERT_TRUE(scrambleStart(problem));
  UserRecord rec;
  rec.password = "PW";
  std::string buf;
  PUTREC(rec, 1, buf);
  // With key ABCDEF and mask 7, each byte is the character XOR the key letter XOR 7. The key
  // repeats after six, so positions 7 and 8 use A and B again. Blanks fill the password to 8.
  const std::string expected = {static_cast<char>('P' ^ 'A' ^ 7), static_cast<char>('W' ^ 'B' ^ 7),
                                static_cast<char>(' ' ^ 'C' ^ 7), static_cast<char>(' ' ^ 'D' ^ 7),
                                static_cast<char>(' ' ^ 'E' ^ 7), static_cast<char>(' ' ^ 'F' ^ 7),
                                static_cast<char>(' ' ^ 'A' ^ 7), static_cast<char>(' ' ^ 'B' ^ 7)};
  EXPECT_EQ(buf.substr(36, 8), expected);
}

TEST_F(RosterUserRec, DeletedRecordLayout) {
  std::string buf;
  // The deleted form for record 12.
  DELREC(12, buf);
  EXPECT_EQ(buf, deletedRecord(12));
  EXPECT_EQ(buf.substr(0, 25), "DELETED                  ");
  EXPECT_TRUE(isDeletedRecord(buf));
  UserRecord rec;
  GETREC(buf, rec);
  EXPECT_TRUE(isDeletedUser(rec));
  // A deleted record's password reads back empty.
  EXPECT_EQ(rec.password, "");
  // Only the exact marker counts.
  EXPECT_FALSE(isDeletedRecord(userRecord("DELETEDX", 1)));
  EXPECT_FALSE(isDeletedRecord(userRecord("deleted", 1)));
}

// Any bytes at all survive GETREC and PUTREC unchanged when the record holds
// its own number: compaction copies records as they are.
TEST_F(RosterUserRec, RoundTripKeepsEveryByte) {
  // The fixed seed makes the 500 cases repeatable. About one byte in four is a blank, so fields
  // with leading and trailing blanks are covered.
  std::mt19937 rng(1234);
  UserRecord rec;
  std::string buf;
  for (int i = 0; i < 500; ++i) {
    std::string r(1089, ' ');
    for (int b = 0; b < 1085; ++b) {
      const unsigned v = rng() % 4;
      r[b] = v == 0 ? ' ' : static_cast<char>(rng() % 256);
    }
    // Numbers from 1 to 9999 always fit the 4-byte field, so PUTREC writes back exactly the text
    // it was given.
    const auto n = static_cast<std::int16_t>(1 + rng() % 9999);
    r.replace(1085, 4, rostertest::pad(std::to_string(n), 4));
    GETREC(r, rec);
    PUTREC(rec, n, buf);
    ASSERT_EQ(buf, r) << "case " << i;
  }
}

TEST_F(RosterUserRec, ShortBufferReadsAsBlanks) {
  UserRecord rec;
  // Bytes missing from a 3-byte buffer read as blanks, so every field still gets its full width.
  GETREC("ANN", rec);
  EXPECT_EQ(rec.name, rostertest::pad("ANN", 25));
  EXPECT_EQ(rec.department, std::string(10, ' '));
  EXPECT_EQ(rec.recordNumber, "    ");
}

}  // namespace
