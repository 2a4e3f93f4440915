// Compaction of USER.ACT (function 4), run as the whole program on real files.
#include <signal.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <algorithm>

#include <gtest/gtest.h>

#include "tests/roster/fixture.h"

namespace {

using rostertest::deletedRecord;
using rostertest::Drive;
using rostertest::manyUsers;
using rostertest::userRecord;

TEST(RosterPackuser, DropsDeletedRecordsKeepingOldNumbers) {
  Drive d;
  d.write("USER.ACT", userRecord("ANN", 1) + deletedRecord(2) + userRecord("BOB", 3) + deletedRecord(4) +
                          userRecord("CAT", 5));
  const auto run = d.roster({"*4"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  // Records 1, 3, 5 become 1, 2, 3 and still carry 1, 3 and 5.
  EXPECT_EQ(d.read("USER.ACT"), userRecord("ANN", 1) + userRecord("BOB", 3) + userRecord("CAT", 5));
  EXPECT_FALSE(d.exists("USER.BAK"));
}

TEST(RosterPackuser, NothingDeletedGivesTheSameBytes) {
  Drive d;
  std::string file;
  // Odd bytes everywhere, passwords of every length, a name starting DELETED.
  for (int n = 1; n <= 12; ++n) {
    std::string r = userRecord(n == 7 ? "DELETEDX" : "USER " + std::to_string(n), n, std::string(n % 9, 'A' + n));
    r[40] = static_cast<char>(0x80 + n);
    r[1000] = '\0';
    file += r;
  }
  d.write("USER.ACT", file);
  const auto run = d.roster({"*4"});
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(d.read("USER.ACT"), file);
  EXPECT_FALSE(d.exists("USER.BAK"));
}

TEST(RosterPackuser, RecordNumbersFollowTheOldPositions) {
  Drive d;
  // After an earlier compaction the numbers no longer match the positions.
  d.write("USER.ACT", userRecord("ANN", 1) + userRecord("BOB", 3) + deletedRecord(3));
  d.roster({"*4"});
  std::string bob = userRecord("BOB", 3);
  bob.replace(1085, 4, "2   ");
  EXPECT_EQ(d.read("USER.ACT"), userRecord("ANN", 1) + bob);
}

TEST(RosterPackuser, EmptyFileStaysEmpty) {
  Drive d;
  d.write("USER.ACT", "");
  const auto run = d.roster({"*4"});
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(d.exists("USER.ACT"));
  EXPECT_EQ(d.read("USER.ACT"), "");
  EXPECT_FALSE(d.exists("USER.BAK"));
}

TEST(RosterPackuser, AllDeletedLeavesEmptyFile) {
  Drive d;
  d.write("USER.ACT", deletedRecord(1) + deletedRecord(2));
  d.roster({"*4"});
  EXPECT_EQ(d.read("USER.ACT"), "");
}

TEST(RosterPackuser, MissingFileIsReportedAndNotCreated) {
  Drive d;
  const auto run = d.roster({"*4"});
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.err.find("does not exist"), std::string::npos) << run.err;
  EXPECT_FALSE(d.exists("USER.ACT"));
}

// A torn last record (long enough to count or not) is never cut off.
TEST(RosterPackuser, TornFileIsLeftAlone) {
  for (std::size_t tail : {600u, 500u}) {
    Drive d;
    const std::string file = userRecord("ANN", 1) + deletedRecord(2) + userRecord("BOB", 3).substr(0, tail);
    d.write("USER.ACT", file);
    const auto run = d.roster({"*4"});
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.err.find("not a whole number"), std::string::npos) << run.err;
    EXPECT_EQ(d.read("USER.ACT"), file);
    EXPECT_FALSE(d.exists("USER.BAK"));
  }
}

// USER.BAK beside USER.ACT: an earlier run was stopped part-way; neither
// file may be trusted to be the only copy.
TEST(RosterPackuser, StaleBackupBesideUserFileLeavesBoth) {
  Drive d;
  const std::string act = userRecord("ANN", 1) + deletedRecord(2);
  const std::string bak = userRecord("ANN", 1) + deletedRecord(2) + userRecord("BOB", 3);
  d.write("USER.ACT", act);
  d.write("USER.BAK", bak);
  const auto run = d.roster({"*4"});
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.err.find("USER.BAK"), std::string::npos) << run.err;
  EXPECT_EQ(d.read("USER.ACT"), act);
  EXPECT_EQ(d.read("USER.BAK"), bak);
}

// USER.BAK alone: stopped before the new file was made; it holds everything.
TEST(RosterPackuser, LoneBackupIsRestoredAndCompacted) {
  Drive d;
  d.write("USER.BAK", userRecord("ANN", 1) + deletedRecord(2) + userRecord("BOB", 3));
  const auto run = d.roster({"*4"});
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.err.find("restored"), std::string::npos) << run.err;
  EXPECT_EQ(d.read("USER.ACT"), userRecord("ANN", 1) + userRecord("BOB", 3));
  EXPECT_FALSE(d.exists("USER.BAK"));
}

std::string withoutNumbers(std::string file) {
  for (std::size_t at = 1085; at + 4 <= file.size(); at += 1089) file.replace(at, 4, "    ");
  return file;
}

// Killed at any moment, the run leaves every record recoverable: USER.BAK
// holds them all, or USER.ACT is the old or the compacted file; the next
// run restores or leaves alone accordingly.
TEST(RosterPackuser, KilledAnywhereLosesNothing) {
  const std::string original = manyUsers(4000, 10);
  std::string compacted;
  for (int n = 1; n <= 4000; ++n)
    if (n % 10 != 0) compacted += userRecord("USER " + std::to_string(n), n);
  for (int delayUs : {0, 500, 1000, 1500, 2000, 2500, 3000, 4000, 6000, 12000}) {
    SCOPED_TRACE("killed after " + std::to_string(delayUs) + " us");
    Drive d;
    d.write("USER.ACT", original);
    const pid_t pid = harness::spawn({.argv = {harness::binary("roster").string(), "*4"},
                                      .env = std::vector<std::string>{
                                          "TARVIK_DRIVES=C=" + d.dir().parent_path().string(), "TARVIK_KEYS=",
                                          "TARVIK_SCREEN=" + (d.dir() / "SCREEN").string()},
                                      .cwd = d.dir(),
                                      .err = "/dev/null"});
    usleep(static_cast<useconds_t>(delayUs));
    kill(pid, SIGKILL);
    harness::waitFor(pid);

    // Whatever the moment, USER.ACT is whole: the old file or the new one;
    // USER.BAK, when there, is the old one.
    ASSERT_TRUE(d.exists("USER.ACT"));
    const std::string now = d.read("USER.ACT");
    EXPECT_TRUE(now == original || now == compacted) << now.size();
    if (d.exists("USER.BAK")) {
      EXPECT_TRUE(d.read("USER.BAK") == original) << "USER.BAK is not the old file";
    }
    // The next run finishes the job without help. A run that had finished
    // before the kill leaves the next one to renumber; the records
    // themselves must all be there.
    const auto again = d.roster({"*4"});
    EXPECT_TRUE(withoutNumbers(d.read("USER.ACT")) == withoutNumbers(compacted))
        << "not compacted: " << d.read("USER.ACT").size() << " bytes; " << again.err;
    EXPECT_FALSE(d.exists("USER.BAK"));
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(d.dir()))
      if (e.path().filename() != "SCREEN") names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"TARVIK.V4", "USER.ACT"})) << again.err;
  }
}

// A small file system of its own, for the disk-full cases. Needs root and
// the right to mount.
class SmallDisk {
 public:
  explicit SmallDisk(const std::string& size) {
    if (geteuid() != 0) {
      why_ = "not root";
      return;
    }
    const std::string options = "size=" + size;
    if (mount("tarvik-test", dir_.path().c_str(), "tmpfs", 0, options.c_str()) != 0) {
      why_ = std::string("mount of a tmpfs refused: ") + std::strerror(errno);
      return;
    }
    mounted_ = true;
  }
  ~SmallDisk() {
    if (mounted_) umount2(dir_.path().c_str(), MNT_DETACH);
  }
  bool ok() const { return mounted_; }
  const std::string& why() const { return why_; }
  const std::filesystem::path& path() const { return dir_.path(); }

 private:
  harness::TempDir dir_;
  bool mounted_ = false;
  std::string why_;
};


TEST(RosterPackuserDiskFull, WriteFailureKeepsEveryRecord) {
  SmallDisk disk("512k");
  if (!disk.ok()) GTEST_SKIP() << "no small disk for the disk-full case: " << disk.why();
  Drive d(disk.path());
  // About 300 KB: fits once, not twice.
  const std::string file = manyUsers(280, 10);
  d.write("USER.ACT", file);
  const auto run = d.roster({"*4"});
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.err.find("disk full"), std::string::npos) << run.err;
  EXPECT_EQ(d.read("USER.ACT"), file);
  EXPECT_FALSE(d.exists("USER.BAK"));
}

TEST(RosterPackuserDiskFull, NoRoomAtAllKeepsEveryRecord) {
  SmallDisk disk("64k");
  if (!disk.ok()) GTEST_SKIP() << "no small disk for the disk-full case: " << disk.why();
  Drive d(disk.path());
  const std::string file = manyUsers(40, 2);
  d.write("USER.ACT", file);
  // Fill what is left so that not even one block of the new file fits.
  {
    std::string filler(4096, 'x');
    FILE* f = std::fopen((d.dir() / "FILLER").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    while (std::fwrite(filler.data(), 1, filler.size(), f) == filler.size() && std::fflush(f) == 0) {
    }
    std::fclose(f);
  }
  const auto run = d.roster({"*4"});
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.err.find("USER.ACT"), std::string::npos) << run.err;
  EXPECT_EQ(d.read("USER.ACT"), file);
  EXPECT_FALSE(d.exists("USER.BAK"));
}

TEST(RosterPackuserDiskFull, EnoughRoomCompacts) {
  SmallDisk disk("1m");
  if (!disk.ok()) GTEST_SKIP() << "no small disk: " << disk.why();
  Drive d(disk.path());
  d.write("USER.ACT", manyUsers(280, 10));
  const auto run = d.roster({"*4"});
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(d.read("USER.ACT").size(), 252u * 1089u);
}

}  // namespace
