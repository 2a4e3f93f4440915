// Password proposals drawn from WORDS.DAT, and a write that fails, in-process.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <set>

#include <cerrno>

#include "platform/dos/dos.h"
#include "platform/pc/testing.h"
#include "roster/roster.h"
#include "tests/common/harness.h"

namespace {

// Each test gets its own drive C in a temporary directory with an empty \TARVIK, mapped through
// TARVIK_DRIVES before the DOS layer is reset.
class InProcess : public testing::Test {
 protected:
  void SetUp() override {
    harness::fs::create_directories(tmp_ / "TARVIK");
    ::setenv("TARVIK_DRIVES", ("C=" + tmp_.path().string()).c_str(), 1);
    platform::dos::resetForTests();
    homeDrive = "C";
  }
  // Resetting again on the way out keeps this test's DOS state from reaching the next test.
  void TearDown() override { platform::dos::resetForTests(); }
  harness::fs::path words() const { return tmp_ / "TARVIK" / "WORDS.DAT"; }
  // Duplicate proposals collapse in the set, so its size measures how varied n calls to GENPWD
  // are; each proposal must be eight characters.
  std::set<std::string> draw(int n) {
    std::set<std::string> seen;
    for (int i = 0; i < n; ++i) {
      std::string p;
      GENPWD(p);
      EXPECT_EQ(p.size(), 8u) << p;
      seen.insert(p);
    }
    return seen;
  }
  harness::TempDir tmp_;
};

// 1200 words W000..W999 and X000..X199: only the first 1000 are drawn.
std::string wordList(int n) {
  std::string all;
  for (int i = 0; i < n; ++i) {
    char w[8];
    // Each word is four characters, e.g. i = 1042 gives "X042" and i = 7 gives "W007"; eight bytes
    // leave room for the terminating NUL.
    std::snprintf(w, sizeof w, "%c%03d", i < 1000 ? 'W' : 'X', i % 1000);
    all += w;
  }
  return all;
}

TEST_F(InProcess, TwoWordsOfTheFirstThousandAndNotAllAlike) {
  harness::writeFile(words(), wordList(1200));
  const auto seen = draw(1000);
  // 1000 draws from a million possible pairs should repeat only rarely, so more than 100 repeats
  // means poor variety.
  EXPECT_GT(seen.size(), 900u) << "1000 proposals from a million pairs";
  for (const std::string& p : seen) {
    // Bytes 0 and 4 start the two four-character words; a 'W' in both shows that neither word came
    // from past the first 1000.
    EXPECT_EQ(p[0], 'W') << p;
    EXPECT_EQ(p[4], 'W') << p;
  }
  // Drawing must leave the word list unchanged.
  EXPECT_EQ(harness::readFile(words()), wordList(1200));
}

TEST_F(InProcess, ShortListDrawsFromWhatItHasBlanksIncluded) {
  // Ten bytes hold "AB  ", "CD  " and a two-byte tail "EF", which must never be drawn.
  harness::writeFile(words(), "AB  CD  EF");  // two whole words and a torn one
  const auto seen = draw(200);
  EXPECT_EQ(seen, (std::set<std::string>{"AB  AB  ", "AB  CD  ", "CD  AB  ", "CD  CD  "}));
}

TEST_F(InProcess, MissingOrEmptyListGivesLettersAndIsNeverCreated) {
  for (bool empty : {false, true}) {
    // The first pass has no file and the second an empty one; both must fall back to capital
    // letters.
    if (empty) harness::writeFile(words(), "");
    const auto seen = draw(100);
    EXPECT_GT(seen.size(), 95u);
    for (const std::string& p : seen) {
      for (char c : p) EXPECT_TRUE(c >= 'A' && c <= 'Z') << p;
    }
    // The file exists only in the pass that wrote it.
    EXPECT_EQ(harness::fs::exists(words()), empty);
  }
}

// A disk that fills up in the middle of the new record: the file is cut
// back to its whole records and the operator is told.
TEST_F(InProcess, FailedWriteOfANewUserLeavesTheFileWhole) {
  // Two records of 1089 bytes, the record length the suite uses throughout.
  const std::string two(2 * 1089, 'r');
  harness::writeFile(tmp_ / "TARVIK" / "USER.ACT", two);
  platform::pctest::Options o;
  o.keys = "ann{Enter}{Snap}x";
  o.date = "05-24-1994";
  platform::pctest::reset(o);
  sysConfig.generatePasswords = 0;
  sysConfig.backgroundPattern = 1;
  FILLSHAD();
  platform::dos::failNext(platform::dos::Fault::Write, ENOSPC, 600);
  testing::internal::CaptureStderr();
  ADDUSER();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("could not be written"), std::string::npos) << err;
  EXPECT_EQ(harness::readFile(tmp_ / "TARVIK" / "USER.ACT"), two);
  ASSERT_EQ(platform::pctest::snaps().size(), 1u);
  std::string row13;
  // Snapshot cells take two bytes with the character in the even byte, so row 13 (index 12),
  // column c is at (12 * 80 + c) * 2.
  for (int c = 0; c < 80; ++c) row13 += static_cast<char>(platform::pctest::snaps()[0][(12 * 80 + c) * 2]);
  EXPECT_NE(row13.find("nothing was added"), std::string::npos) << row13;
  EXPECT_EQ(userHandle, 0);
}

// A write in place that fails half-way puts the old record back.
TEST_F(InProcess, FailedWriteOfAnEditKeepsTheOldRecord) {
  std::string two;
  for (int n = 1; n <= 2; ++n) {
    // Only the name at byte 0, the date at byte 44 and the record number at byte 1085 are filled
    // in; the rest stays blank.
    std::string r(1089, ' ');
    r.replace(0, 5, n == 1 ? "ANN  " : "BOB  ");
    r.replace(44, 8, "03-01-94");
    r.replace(1085, 1, std::to_string(n));
    two += r;
  }
  harness::writeFile(tmp_ / "TARVIK" / "USER.ACT", two);
  platform::pctest::Options o;
  o.keys = "{Down}{Enter}{Tab}staff{Enter}{Snap}x";
  o.date = "05-24-1994";
  platform::pctest::reset(o);
  functionCode = 2;
  platform::dos::failNext(platform::dos::Fault::Write, EIO, 500);
  testing::internal::CaptureStderr();
  EDITUSER();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("could not be written"), std::string::npos) << err;
  EXPECT_EQ(harness::readFile(tmp_ / "TARVIK" / "USER.ACT"), two);
  EXPECT_EQ(userHandle, 0);
}

}  // namespace
