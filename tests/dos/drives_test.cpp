// The drive map, the start drive and directory, and drive services.
#include <unistd.h>

#include "drive_fixture.h"
#include "support/drives.h"
#include "support/files.h"

namespace {

// Runs dosStart on a setting and answers the problem ("" when it started).
std::string startWith(const char* setting) {
  platform::dos::resetForTests();
  if (setting) setenv("TARVIK_DRIVES", setting, 1);
  else unsetenv("TARVIK_DRIVES");
  std::string problem;
  const bool ok = platform::dosStart(problem);
  EXPECT_EQ(ok, problem.empty()) << problem;
  return problem;
}

// Changes the host working directory for one scope.
class InDir {
 public:
  explicit InDir(const fs::path& dir) : old_(fs::current_path()) { fs::current_path(dir); }
  ~InDir() { fs::current_path(old_); }

 private:
  fs::path old_;
};

}  // namespace

using DosDrives = DosDrive;

TEST_F(DosDrives, MalformedSettingsAreRefusedWithTheirName) {
  const char* bad[] = {
      "C/tmp",           // no '='
      "1=/tmp",          // not a letter
      "CD=/tmp",         // not one letter
      "C=tmp/relative",  // relative path
      "C=",              // no path
      "C=/tmp;c=/var",   // mapped twice
      ";",               // nothing mapped
  };
  for (const char* setting : bad) {
    const std::string problem = startWith(setting);
    EXPECT_NE(problem.find("TARVIK_DRIVES"), std::string::npos) << setting << ": " << problem;
    EXPECT_EQ(problem.find('\n'), std::string::npos) << setting;
  }
  EXPECT_EQ(startWith(("c=" + c.string() + ";").c_str()), "");  // lower case and a trailing ';' are fine
  EXPECT_TRUE(platform::dos::driveMapped(2));
}

TEST_F(DosDrives, DefaultDriveIsCreated) {
  const fs::path data = tmp / "data";
  setenv("XDG_DATA_HOME", data.c_str(), 1);
  EXPECT_EQ(startWith(nullptr), "");
  unsetenv("XDG_DATA_HOME");
  EXPECT_TRUE(fs::is_directory(data / "tarvik" / "C"));
  EXPECT_EQ(platform::dos::driveRoot(2), (data / "tarvik" / "C").string());
  for (int d = 0; d < 26; ++d) EXPECT_EQ(platform::dos::driveMapped(d), d == 2) << d;
}

TEST_F(DosDrives, StartPlace) {
  fs::create_directories(c / "tarvik" / "mail");
  fs::create_directories(tmp / "e");
  const std::string map = "E=" + (tmp / "e").string() + ";C=" + c.string();
  {
    // Inside a drive: that drive, and the path below its root.
    InDir in(c / "tarvik" / "mail");
    EXPECT_EQ(startWith(map.c_str()), "");
    EXPECT_EQ(platform::dos::currentDrive(), 2);
    EXPECT_EQ(platform::dos::currentDir(2), "\\tarvik\\mail");
    EXPECT_EQ(platform::dos::currentDir(4), "\\");
  }
  {
    // Elsewhere: the lowest letter, in \TARVIK when it has one.
    InDir in(tmp.path());
    EXPECT_EQ(startWith(map.c_str()), "");
    EXPECT_EQ(platform::dos::currentDrive(), 2);
    EXPECT_EQ(platform::dos::currentDir(2), "\\tarvik");
    const std::string noTarvik = "E=" + (tmp / "e").string() + ";F=" + c.string();
    EXPECT_EQ(startWith(noTarvik.c_str()), "");
    EXPECT_EQ(platform::dos::currentDrive(), 4);
    EXPECT_EQ(platform::dos::currentDir(4), "\\");
  }
}

TEST_F(DosDrives, EachDriveHasItsOwnDirectory) {
  fs::create_directories(tmp / "e" / "WORK");
  harness::writeFile(tmp / "e" / "WORK" / "FILE.TXT", "on e");
  start("C=" + c.string() + ";D=" + missing.string() + ";E=" + (tmp / "e").string());
  std::string drive = "X:rest";
  SETDRIVE("c");
  GETDRIVE(drive);
  EXPECT_EQ(drive, "C:rest");
  std::string empty;
  GETDRIVE(empty);
  EXPECT_EQ(empty, "");

  std::int16_t err = 0;
  SETDIR("E:\\WORK", err);  // changes E's directory, not the current drive
  EXPECT_EQ(err, 0);
  GETDRIVE(drive);
  EXPECT_EQ(drive, "C:rest");
  EXPECT_EQ(platform::dos::currentDir(2), "\\");
  EXPECT_EQ(platform::dos::currentDir(4), "\\WORK");
  EXPECT_EQ(FEXISTS("E:FILE.TXT"), -1);  // relative to E's directory
  EXPECT_EQ(FEXISTS("FILE.TXT"), 0);

  SETDIR("E:\\NOPE", err);
  EXPECT_EQ(err, 3);
  EXPECT_EQ(platform::dos::currentDir(4), "\\WORK");  // unchanged
  SETDRIVE("e:");
  GETDRIVE(drive);
  EXPECT_EQ(drive, "E:rest");
  EXPECT_EQ(FEXISTS("FILE.TXT"), -1);
  SETDRIVE("Q");  // not mapped: nothing changes
  GETDRIVE(drive);
  EXPECT_EQ(drive, "E:rest");
  SETDRIVE("D");  // mapped but not ready: selectable
  GETDRIVE(drive);
  EXPECT_EQ(drive, "D:rest");
  std::int16_t handle = 0;
  FOPEN("X.TXT", accessRead, shareDenyNone, handle, err);
  EXPECT_EQ(err, 21);
}

TEST_F(DosDrives, FreeSpaceAndGeometry) {
  const std::int64_t free = DISKFREE("C");
  EXPECT_GT(free, 0);
  EXPECT_EQ(DISKFREE(""), free > 0 ? DISKFREE("c") : -1);
  EXPECT_EQ(DISKFREE("D"), -1);  // not ready
  EXPECT_EQ(DISKFREE("Q"), -1);  // not mapped
  std::int32_t spc = 0, bps = 0;
  std::int64_t total = 0;
  DISKINFO("C", spc, total, bps);
  ASSERT_GT(spc, 0);
  ASSERT_GT(bps, 0);
  EXPECT_EQ(free % (static_cast<std::int64_t>(spc) * bps), 0);
  EXPECT_GE(total * spc * bps, free);
  DISKINFO("D", spc, total, bps);
  EXPECT_EQ(spc, -1);
  EXPECT_EQ(total, -1);
}
