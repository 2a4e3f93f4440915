// Locks, flushes and the replacing rename that the rewrites of shared files
// are built on.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "drive_fixture.h"
#include "support/files.h"
#include "support/rewrite.h"

namespace {
// Opens the name read-write with deny-none sharing, expects success and returns the handle.
std::int16_t openRW(const std::string& name) {
  std::int16_t handle = 0, err = 0;
  FOPEN(name, accessReadWrite, shareDenyNone, handle, err);
  EXPECT_EQ(err, 0) << name;
  return handle;
}
}  // namespace

// FLOCK must answer 33 between two handles of one process; closing the handle that holds the lock
// releases it, so the second handle then gets it.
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
  // FSAME sets -1 while the handle is the file the name leads to and 0 once the name leads to
  // another file.
  FSAME(holder, "\\TARVIK\\USER.ACT", same);
  EXPECT_EQ(same, -1);
  // What a rewrite does to the name: a new file takes it in one step.
  fs::rename(c / "TARVIK" / "NEW.TMP", c / "TARVIK" / "USER.ACT");
  FSAME(holder, "\\TARVIK\\USER.ACT", same);
  EXPECT_EQ(same, 0) << "the name now leads to the new file";
  // The holder's lock sits on the file the name has left, so the locked open below gets the new
  // file and reads "new".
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
  // With the create argument 0 a missing file gives 2; with -1 it is created and locked, so a
  // second locked open of it gets 33.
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

TEST_F(DosDrive, PublishRefusesReadOnlyTargets) {
  put("TARVIK/USER.ACT", "old");
  makeReadOnly("TARVIK/USER.ACT");
  std::int16_t scratch = 0, err = -1;
  // The scratch file is staged for the target, but publishing onto the read-only name is refused
  // with 5 and the name keeps its content; FUNSTAGE runs before the close.
  FSCRATCH("\\TARVIK\\USER.ACT", scratch, err);
  ASSERT_EQ(err, 0);
  FSTAGE(scratch, "\\TARVIK\\USER.ACT", err);
  ASSERT_EQ(err, 0);
  FPUBSTG("\\TARVIK\\USER.ACT", err);
  EXPECT_EQ(err, 5);
  EXPECT_EQ(get("TARVIK/USER.ACT"), "old");
  FUNSTAGE("\\TARVIK\\USER.ACT");
  FCLOSE(scratch);
}

TEST_F(DosDrive, ScratchFileHasNoNameUntilPublishedAndKeepsTheModes) {
  put("TARVIK/USER.ACT", "old");
  ::chmod((c / "TARVIK" / "USER.ACT").c_str(), 0640);
  // Lists the host names in TARVIK, sorted, so the checks can show no scratch name beside
  // USER.ACT.
  const auto namesNow = [&] {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(c / "TARVIK")) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  };
  std::int16_t scratch = 0, err = -1;
  FSCRATCH("\\TARVIK\\USER.ACT", scratch, err);
  ASSERT_EQ(err, 0);
  std::int32_t count = 0;
  std::int16_t status = 0;
  FWRITE(scratch, "dropped", count, status);
  FCLOSE(scratch);
  EXPECT_EQ(namesNow(), std::vector<std::string>{"USER.ACT"}) << "a scratch file closed unpublished is gone";

  FSCRATCH("\\TARVIK\\USER.ACT", scratch, err);
  ASSERT_EQ(err, 0);
  std::int16_t other = 0;
  FLOCK(scratch, 0, err);
  EXPECT_EQ(err, 0);
  FWRITE(scratch, "new", count, status);
  FSTAGE(scratch, "\\TARVIK\\USER.ACT", err);
  ASSERT_EQ(err, 0);
  FPUBSTG("\\TARVIK\\USER.ACT", err);
  ASSERT_EQ(err, 0);
  // Locked by its maker until it is closed.
  FOPENLCK("\\TARVIK\\USER.ACT", accessReadWrite, 0, 0, other, err);
  EXPECT_EQ(err, 33);
  FCLOSE(scratch);
  EXPECT_EQ(get("TARVIK/USER.ACT"), "new");
  EXPECT_EQ(namesNow(), std::vector<std::string>{"USER.ACT"});
  struct stat st {};
  ::stat((c / "TARVIK" / "USER.ACT").c_str(), &st);
  // The published file has the target's 0640 mode, set before the scratch file was made.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST_F(DosDrive, LinksAndMarksTellTheOldFileApart) {
  put("TARVIK/USER.ACT", "old");
  put("TARVIK/OTHER.DAT", "other");
  std::int16_t err = -1;
  // FMARKED gives 0 while there is no mark, -1 when the second name is the marked file, and 1 when
  // a mark exists but the second name is another file.
  EXPECT_EQ(FMARKED("\\TARVIK\\USER.ACT", "\\TARVIK\\USER.ACT"), 0);
  FMARK("\\TARVIK\\USER.ACT", err);
  ASSERT_EQ(err, 0);
  FLINK("\\TARVIK\\USER.ACT", "\\TARVIK\\USER.BAK", err);
  ASSERT_EQ(err, 0);
  // FLINK refuses an existing target with 80 and leaves its content.
  FLINK("\\TARVIK\\USER.ACT", "\\TARVIK\\OTHER.DAT", err);
  EXPECT_EQ(err, 80);
  EXPECT_EQ(get("TARVIK/OTHER.DAT"), "other");
  EXPECT_EQ(FMARKED("\\TARVIK\\USER.ACT", "\\TARVIK\\USER.BAK"), -1);
  EXPECT_EQ(FMARKED("\\TARVIK\\USER.ACT", "\\TARVIK\\OTHER.DAT"), 1);
  // The hidden names are out of reach of DOS names.
  std::int16_t flag = 0;
  // The hidden name starts with a dot, which DOS names refuse, so FEXISTS cannot find it.
  FEXISTS("\\TARVIK\\.USER.ACT~old", flag);
  EXPECT_EQ(flag, 0);
  // FUNMARK drops the mark but leaves USER.BAK with the old content.
  FUNMARK("\\TARVIK\\USER.ACT");
  EXPECT_EQ(FMARKED("\\TARVIK\\USER.ACT", "\\TARVIK\\USER.BAK"), 0);
  EXPECT_EQ(get("TARVIK/USER.BAK"), "old");
}

TEST_F(DosDrive, AppendIsAllOrNothing) {
  put("TARVIK/AUDIT.ACT", std::string(4050, 'e'));
  std::int16_t handle = 0, err = -1;
  FOPENLCK("\\TARVIK\\AUDIT.ACT", accessReadWrite, 0, 0, handle, err);
  ASSERT_EQ(err, 0);
  // The disk fills after 46 of the 90 bytes.
  platform::dos::failNext(platform::dos::Fault::Write, ENOSPC, 46);
  FAPPALL(handle, std::string(90, 'n'), err);
  // A full disk gives -1 and an I/O fault 10; after either the file is still 4050 bytes, so no
  // part of the 90 stayed, and the third call appends all of them.
  EXPECT_EQ(err, -1);
  EXPECT_EQ(get("TARVIK/AUDIT.ACT"), std::string(4050, 'e'));
  platform::dos::failNext(platform::dos::Fault::Write, EIO, 10);
  FAPPALL(handle, std::string(90, 'n'), err);
  EXPECT_EQ(err, 10);
  EXPECT_EQ(get("TARVIK/AUDIT.ACT"), std::string(4050, 'e'));
  FAPPALL(handle, std::string(90, 'n'), err);
  EXPECT_EQ(err, 0);
  FCLOSE(handle);
  EXPECT_EQ(get("TARVIK/AUDIT.ACT"), std::string(4050, 'e') + std::string(90, 'n'));
}

// A whole rewrite through the shared steps, also where the file system has
// no unnamed files or no hard links (network and FAT file systems): the
// live file changes in one step and nothing is left beside it.
TEST_F(DosDrive, RewriteOnLimitedFileSystems) {
  struct Limit {
    bool unnamed, links;
  };
  // The four cases cover each mix of unnamed files and hard links; SCOPED_TRACE labels a failure
  // with the two flags, such as 10 for unnamed files without links.
  for (const Limit limit : {Limit{true, true}, Limit{false, true}, Limit{true, false}, Limit{false, false}}) {
    SCOPED_TRACE(std::to_string(limit.unnamed) + std::to_string(limit.links));
    platform::dos::limitFileSystem(limit.unnamed, limit.links);
    fs::remove_all(c / "TARVIK");
    put("TARVIK/USER.ACT", "old");
    // A leftover hidden file of a killed run on such a system.
    put("TARVIK/.USER.ACT~new", "half");
    std::vector<std::string> notes;
    Rewrite rw({"\\TARVIK\\USER.ACT", "\\TARVIK\\USER.BAK", {}}, [&](const std::string& n) { notes.push_back(n); },
               "stopped");
    // The steps run as LOCK, TIDY, PREPARE, COMMIT. USER.BAK exists after PREPARE only where links
    // are allowed, and the final listing holds only USER.ACT, so both it and the leftover hidden
    // file are gone.
    ASSERT_EQ(rw.LOCK(), Rewrite::ok);
    ASSERT_TRUE(rw.TIDY());
    ASSERT_TRUE(rw.PREPARE());
    EXPECT_EQ(fs::exists(c / "TARVIK" / "USER.BAK"), limit.links);
    std::int32_t count = 0;
    std::int16_t status = 0;
    // Writing through the target leaves the live file old until COMMIT.
    FWRITE(rw.target(), "new", count, status);
    EXPECT_EQ(get("TARVIK/USER.ACT"), "old");
    ASSERT_TRUE(rw.COMMIT());
    EXPECT_EQ(get("TARVIK/USER.ACT"), "new");
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(c / "TARVIK")) names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"USER.ACT"});
    EXPECT_TRUE(notes.empty());
  }
}
