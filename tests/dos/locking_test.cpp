// Locks, flushes and the replacing rename that the rewrites of shared files
// are built on.
#include "drive_fixture.h"
#include "support/files.h"

namespace {
std::int16_t openRW(const std::string& name) {
  std::int16_t handle = 0, err = 0;
  FOPEN(name, accessReadWrite, shareDenyNone, handle, err);
  EXPECT_EQ(err, 0) << name;
  return handle;
}
}  // namespace

TEST_F(DosDrive, LockIsExclusiveBetweenHandlesAndGoesWithClose) {
  put("TARVIK/USER.ACT", "users");
  const std::int16_t first = openRW("\\TARVIK\\USER.ACT");
  const std::int16_t second = openRW("\\TARVIK\\USER.ACT");
  std::int16_t err = -1;
  FLOCK(first, 0, err);
  EXPECT_EQ(err, 0);
  FLOCK(second, 0, err);
  EXPECT_EQ(err, 33) << "a second handle of the same process must conflict";
  FCLOSE(first);
  FLOCK(second, 0, err);
  EXPECT_EQ(err, 0);
  FUNLOCK(second, err);
  EXPECT_EQ(err, 0);
  FCLOSE(second);
}

TEST_F(DosDrive, LockedOpenFollowsAReplacedFile) {
  put("TARVIK/USER.ACT", "old");
  put("TARVIK/NEW.TMP", "new");
  const std::int16_t holder = openRW("\\TARVIK\\USER.ACT");
  std::int16_t same = 0, err = -1;
  FSAME(holder, "\\TARVIK\\USER.ACT", same);
  EXPECT_EQ(same, -1);
  FREPLACE("\\TARVIK\\NEW.TMP", "\\TARVIK\\USER.ACT", err);
  ASSERT_EQ(err, 0);
  FSAME(holder, "\\TARVIK\\USER.ACT", same);
  EXPECT_EQ(same, 0) << "the name now leads to the new file";
  FLOCK(holder, 0, err);
  ASSERT_EQ(err, 0);  // the old file is locked, not the new one

  std::int16_t handle = 0;
  FOPENLCK("\\TARVIK\\USER.ACT", accessReadWrite, 0, 0, handle, err);
  ASSERT_EQ(err, 0);
  std::string buffer(3, ' ');
  std::int32_t count = 0;
  std::int16_t status = 0;
  FREAD(handle, buffer, count, status);
  EXPECT_EQ(buffer, "new");
  FCLOSE(handle);
  FCLOSE(holder);
  EXPECT_FALSE(fs::exists(c / "TARVIK" / "NEW.TMP"));
}

TEST_F(DosDrive, LockedOpenCreatesOnlyWhenAsked) {
  fs::create_directories(c / "TARVIK");
  std::int16_t handle = 0, err = 0;
  FOPENLCK("\\TARVIK\\AUDIT.ACT", accessReadWrite, 0, 0, handle, err);
  EXPECT_EQ(err, 2);
  FOPENLCK("\\TARVIK\\AUDIT.ACT", accessReadWrite, -1, 0, handle, err);
  ASSERT_EQ(err, 0);
  std::int16_t other = 0;
  FOPENLCK("\\TARVIK\\AUDIT.ACT", accessReadWrite, -1, 0, other, err);
  EXPECT_EQ(err, 33);
  std::int16_t flushed = -1;
  FSYNC(handle, flushed);
  EXPECT_EQ(flushed, 0);
  DIRSYNC("\\TARVIK\\AUDIT.ACT", flushed);
  EXPECT_EQ(flushed, 0);
  FCLOSE(handle);
}

TEST_F(DosDrive, ReplaceRefusesReadOnlyTargetsAndOtherDrives) {
  put("TARVIK/USER.ACT", "old");
  put("TARVIK/NEW.TMP", "new");
  makeReadOnly("TARVIK/USER.ACT");
  std::int16_t err = 0;
  FREPLACE("\\TARVIK\\NEW.TMP", "\\TARVIK\\USER.ACT", err);
  EXPECT_EQ(err, 5);
  EXPECT_EQ(get("TARVIK/USER.ACT"), "old");
  FREPLACE("\\TARVIK\\NEW.TMP", "D:\\USER.ACT", err);
  EXPECT_EQ(err, 17);
  FREPLACE("\\TARVIK\\GONE.TMP", "\\TARVIK\\X.ACT", err);
  EXPECT_EQ(err, 2);
}
