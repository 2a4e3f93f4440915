// USER.ACT by handle: count, read, write and append, on a temporary drive.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/dos/dos.h"
#include "platform/startup.h"
#include "roster/userrec.h"
#include "support/files.h"
#include "tests/roster/fixture.h"

namespace {

using rostertest::userRecord;

// Each test gets a fresh temporary directory mapped as drive C. The DOS layer is reset before
// start-up and again after, so no handles or mappings carry over between tests.
class RosterRecords : public testing::Test {
 protected:
  void SetUp() override {
    // The reset happens before TARVIK_DRIVES is set, so dosStart reads this test's drive map.
    platform::dos::resetForTests();
    setenv("TARVIK_DRIVES", ("C=" + tmp.path().string()).c_str(), 1);
    std::string problem;
    ASSERT_TRUE(platform::dosStart(problem)) << problem;
  }
  void TearDown() override {
    platform::dos::resetForTests();
    unsetenv("TARVIK_DRIVES");
  }
  // Writes raw bytes directly, without going through the DOS layer under test.
  void put(const std::string& bytes) { harness::writeFile(tmp / "USER.ACT", bytes); }
  std::int16_t open() {
    std::int16_t handle = -1, err = 0;
    OPENUPD("C:\\USER.ACT", handle, err);
    EXPECT_EQ(err, 0);
    return handle;
  }

  harness::TempDir tmp;
};

// The count is the file size divided by 1089, rounded half to even. Three records plus 600 bytes
// is about 3.55, giving 4; plus 500 bytes is about 3.46, giving 3. An empty file gives 0.
TEST_F(RosterRecords, CountRoundsHalvesToEven) {
  const std::string three = userRecord("A", 1) + userRecord("B", 2) + userRecord("C", 3);
  const std::pair<std::string, std::int16_t> cases[] = {
      {"", 0}, {three, 3}, {three + std::string(600, 'x'), 4}, {three + std::string(500, 'x'), 3}};
  for (const auto& [bytes, count] : cases) {
    put(bytes);
    const std::int16_t h = open();
    EXPECT_EQ(USERCNT(h), count) << bytes.size();
    FCLOSE(h);
  }
}

TEST_F(RosterRecords, ReadIsWholeOnlyForAFullRecord) {
  // The third record is cut to 600 bytes.
  put(userRecord("A", 1) + userRecord("B", 2) + userRecord("C", 3).substr(0, 600));
  const std::int16_t h = open();
  std::string buf;
  std::int16_t status = 9;
  // Record 2 is whole and reads with status 0. Record 3 is short and reads with status -1.
  READREC(h, 2, buf, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(buf, userRecord("B", 2));
  READREC(h, 3, buf, status);
  EXPECT_EQ(status, -1);
  FCLOSE(h);
}

TEST_F(RosterRecords, WriteInPlaceAndAppend) {
  put(userRecord("A", 1) + userRecord("B", 2));
  std::int16_t h = open();
  std::int16_t status = 9;
  // WRITEREC overwrites record 2 in place and keeps the file at two records.
  WRITEREC(h, 2, userRecord("Z", 2), status);
  EXPECT_EQ(status, 0);
  FCLOSE(h);
  std::int16_t err = 9;
  std::int32_t next = 0;
  // OPENAPP reports the number the next record will get, here the two records plus one. FWRITE
  // then adds it at the end of the file.
  OPENAPP("C:\\USER.ACT", h, next, err);
  ASSERT_EQ(err, 0);
  EXPECT_EQ(next, 3);
  std::int32_t count = 0;
  FWRITE(h, userRecord("C", 3), count, status);
  FCLOSE(h);
  EXPECT_EQ(harness::readFile(tmp / "USER.ACT"), userRecord("A", 1) + userRecord("Z", 2) + userRecord("C", 3));
}

TEST_F(RosterRecords, AppendCreatesAMissingFile) {
  std::int16_t h = -1, err = 9, status = 9;
  std::int32_t next = 0, count = 0;
  // OPENAPP creates a missing file, and the first record gets number 1.
  OPENAPP("C:\\USER.ACT", h, next, err);
  ASSERT_EQ(err, 0);
  EXPECT_EQ(next, 1);
  FWRITE(h, userRecord("A", 1), count, status);
  FCLOSE(h);
  EXPECT_EQ(harness::readFile(tmp / "USER.ACT"), userRecord("A", 1));
}

// A torn last record: the appended record's number drops the fraction.
TEST_F(RosterRecords, AppendNumberDropsTheFraction) {
  // One record plus 600 bytes is 1.55 records. OPENAPP truncates this to 1 and adds one, giving 2,
  // whereas USERCNT's rounding would count 2.
  put(userRecord("A", 1) + std::string(600, 'x'));
  std::int16_t h = -1, err = 9;
  std::int32_t next = 0;
  OPENAPP("C:\\USER.ACT", h, next, err);
  ASSERT_EQ(err, 0);
  EXPECT_EQ(next, 2);
  FCLOSE(h);
}

}  // namespace
