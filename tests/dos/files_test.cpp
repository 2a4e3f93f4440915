// The file services on real files in a temporary drive.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <functional>

#include "drive_fixture.h"
#include "support/drives.h"
#include "support/files.h"

namespace {

// Returns only the error code of an open with deny-none sharing. A successful open is closed at
// once so the long case table does not use up handles; after a failure the handle, preset to 99,
// must still be 99, and the name is reported if it is not.
std::int16_t openErr(const std::string& name, std::int16_t access) {
  std::int16_t handle = 99, err = 0;
  FOPEN(name, access, shareDenyNone, handle, err);
  if (err == 0) FCLOSE(handle);
  else EXPECT_EQ(handle, 99) << "handle changed on failure: " << name;
  return err;
}

// Creates, or empties, the name with no attributes and returns the error code, closing the handle
// only when the create succeeded.
std::int16_t createErr(const std::string& name) {
  std::int16_t handle = 0, err = 0;
  FCREATE(name, 0, handle, err);
  if (err == 0) FCLOSE(handle);
  return err;
}

// Reads the whole file through the DOS layer, or returns a marker such as "<err 2>" when the open
// fails, so a failed comparison shows the error in place of content. The buffer is sized from
// FSIZE, so one FREAD covers the file.
std::string readAll(const std::string& name) {
  std::int16_t handle = 0, err = 0;
  FOPEN(name, accessRead, shareDenyNone, handle, err);
  if (err) return "<err " + std::to_string(err) + ">";
  std::string buffer(static_cast<std::size_t>(FSIZE(handle)), ' ');
  std::int32_t count = 0;
  std::int16_t status = 0;
  FREAD(handle, buffer, count, status);
  FCLOSE(handle);
  return buffer;
}

}  // namespace

// Every test here starts with TARVIK/USER.ACT holding "users" and a read-only LOCKED.TXT holding
// "keep me"; several tests read these back after refused calls to show that nothing changed.
class DosFiles : public DosDrive {
 protected:
  void SetUp() override {
    DosDrive::SetUp();
    put("TARVIK/USER.ACT", "users");
    put("LOCKED.TXT", "keep me");
    makeReadOnly("LOCKED.TXT");
  }
};

// Each row runs one call and compares its code with the DOS error expected in that case, naming
// the row on failure. The rows run in order on one drive, so only rows that change nothing may
// succeed, and the two successful opens close their handles at once.
TEST_F(DosFiles, ErrorCodes) {
  const struct {
    const char* what;
    std::function<std::int16_t()> run;
    std::int16_t err;
  } cases[] = {
      {"open existing", [] { return openErr("\\TARVIK\\USER.ACT", accessReadWrite); }, 0},
      {"open missing file", [] { return openErr("\\TARVIK\\NOPE.ACT", accessRead); }, 2},
      {"open in missing directory", [] { return openErr("\\NODIR\\USER.ACT", accessRead); }, 3},
      {"open below a file", [] { return openErr("\\TARVIK\\USER.ACT\\X", accessRead); }, 3},
      {"open empty name", [] { return openErr("", accessRead); }, 3},
      {"open on a drive not ready", [] { return openErr("D:\\USER.ACT", accessRead); }, 21},
      {"open on an unmapped drive", [] { return openErr("E:\\USER.ACT", accessRead); }, 15},
      {"open a directory", [] { return openErr("\\TARVIK", accessRead); }, 5},
      {"open with access 3", [] { return openErr("\\TARVIK\\USER.ACT", 3); }, 12},
      {"open a bad name", [] { return openErr("US*R.ACT", accessRead); }, 3},
      {"open read-only file to read", [] { return openErr("LOCKED.TXT", accessRead); }, 0},
      {"open read-only file to write", [] { return openErr("LOCKED.TXT", accessWrite); }, 5},
      {"open read-only file to update", [] { return openErr("LOCKED.TXT", accessReadWrite); }, 5},
      {"create over a read-only file", [] { return createErr("LOCKED.TXT"); }, 5},
      {"create in missing directory", [] { return createErr("\\NODIR\\NEW.TXT"); }, 3},
      {"create on a drive not ready", [] { return createErr("D:NEW.TXT"); }, 21},
      {"create a name ending in \\", [] { return createErr("NEW\\"); }, 3},
      {"create over a directory", [] { return createErr("TARVIK"); }, 5},
      {"delete a read-only file", [] { std::int16_t e; FDELETE("LOCKED.TXT", e); return e; }, 5},
      {"delete a missing file", [] { std::int16_t e; FDELETE("NOPE.TXT", e); return e; }, 2},
      {"delete in missing directory", [] { std::int16_t e; FDELETE("\\NODIR\\X", e); return e; }, 3},
      {"delete a directory", [] { std::int16_t e; FDELETE("TARVIK", e); return e; }, 5},
      {"delete on a drive not ready", [] { std::int16_t e; FDELETE("D:\\X", e); return e; }, 21},
      {"make new over an existing file",
       [] { std::int16_t h, e; FMKNEW("\\TARVIK\\USER.ACT", 0, h, e); return e; }, 80},
      {"rename onto an existing file",
       [] { std::int16_t e; FRENAME("LOCKED.TXT", "\\TARVIK\\user.act", e); return e; }, 5},
      {"rename a missing file", [] { std::int16_t e; FRENAME("NOPE.TXT", "NEW.TXT", e); return e; }, 2},
      {"rename into a missing directory",
       [] { std::int16_t e; FRENAME("LOCKED.TXT", "\\NODIR\\X.TXT", e); return e; }, 3},
      {"rename across drives", [] { std::int16_t e; FRENAME("LOCKED.TXT", "D:\\X.TXT", e); return e; }, 17},
      {"change to a missing directory", [] { std::int16_t e; SETDIR("\\NODIR", e); return e; }, 3},
      {"change to a file", [] { std::int16_t e; SETDIR("\\TARVIK\\USER.ACT", e); return e; }, 3},
      {"change on a drive not ready", [] { std::int16_t e; SETDIR("D:\\", e); return e; }, 21},
      {"change with an empty name", [] { std::int16_t e; SETDIR("", e); return e; }, 3},
  };
  for (const auto& c : cases) EXPECT_EQ(c.run(), c.err) << c.what;
  // Nothing refused was touched.
  EXPECT_EQ(get("LOCKED.TXT"), "keep me");
  EXPECT_EQ(get("TARVIK/USER.ACT"), "users");
  EXPECT_TRUE(fs::exists(c / "LOCKED.TXT"));
  // The current drive is read into a preset value that is no drive letter; it must still be C, so
  // no row naming D: or E: changed the current drive.
  std::string here = "X";
  GETDRIVE(here);
  EXPECT_EQ(here, "C");
}

TEST_F(DosFiles, ReadOnlyHoldsForRootToo) {
  // The host would let root write; the layer must not.
  std::int16_t err = 0;
  FSETATTR("\\TARVIK\\USER.ACT", attrReadOnly);
  EXPECT_EQ(openErr("\\TARVIK\\USER.ACT", accessWrite), 5);
  EXPECT_EQ(createErr("\\TARVIK\\USER.ACT"), 5);
  FDELETE("\\TARVIK\\USER.ACT", err);
  EXPECT_EQ(err, 5);
  EXPECT_EQ(get("TARVIK/USER.ACT"), "users");
  // A read-only file may still be renamed, as on DOS.
  FRENAME("\\TARVIK\\USER.ACT", "\\TARVIK\\USER.BAK", err);
  EXPECT_EQ(err, 0);
  FSETATTR("\\TARVIK\\USER.BAK", 0);
  EXPECT_EQ(openErr("\\TARVIK\\USER.BAK", accessWrite), 0);
}

// On the host, tarvik and TARVIK are two directories and each spelling of data.txt is its own
// file. A DOS name is resolved one part at a time, taking the part of exactly that case when one
// exists and a case-insensitive match otherwise; WORDS.DAT, for one, has no exact match and finds
// words.dat.
TEST_F(DosFiles, CaseInsensitiveLookupPrefersTheExactName) {
  put("tarvik/Data.Txt", "mixed");
  put("TARVIK/DATA.TXT", "upper");
  put("tarvik/data.txt", "lower");
  put("TARVIK/words.dat", "words");
  EXPECT_EQ(readAll("\\TARVIK\\data.txt"), "upper");     // exact in TARVIK
  EXPECT_EQ(readAll("\\tarvik\\data.txt"), "lower");     // exact in tarvik
  EXPECT_EQ(readAll("\\tarvik\\Data.Txt"), "mixed");
  EXPECT_EQ(readAll("\\Tarvik\\DaTa.TxT"), "upper");     // no exact match: TARVIK, then DATA.TXT
  EXPECT_EQ(readAll("\\TARVIK\\WORDS.DAT"), "words");
  EXPECT_EQ(readAll("\\TARVIK\\USER.ACT"), "users");
  // Writing through a differently cased name changes the existing file.
  std::int16_t handle = 0, err = 0;
  // FCREATE through a third spelling empties the words.dat already there instead of adding an
  // upper-case WORDS.DAT beside it, as the next two checks confirm.
  FCREATE("\\TARVIK\\Words.Dat", 0, handle, err);
  ASSERT_EQ(err, 0);
  FCLOSE(handle);
  EXPECT_EQ(get("TARVIK/words.dat"), "");
  EXPECT_FALSE(fs::exists(c / "TARVIK/WORDS.DAT"));
}

// New files are stored upper-case and cut to eight characters of base and three of extension, with
// a bare trailing dot dropped: longfilename.text keeps longfile and tex and becomes LONGFILE.TEX,
// and abcdefghijk.l becomes ABCDEFGH.L.
TEST_F(DosFiles, NewNamesAreUpperCaseAndCut) {
  const struct {
    const char* dosName;
    const char* hostName;
  } cases[] = {
      {"newfile.txt", "NEWFILE.TXT"},
      {"longfilename.text", "LONGFILE.TEX"},
      {"\\tarvik\\audit.$$$", "TARVIK/AUDIT.$$$"},
      {"x", "X"},
      {"name.", "NAME"},
      {"abcdefghijk.l", "ABCDEFGH.L"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(createErr(c.dosName), 0) << c.dosName;
    EXPECT_TRUE(fs::exists(this->c / c.hostName)) << c.hostName;
    // FEXISTS returns -1 for a file that exists, so the long lower-case name still reaches the cut
    // file it created.
    EXPECT_EQ(FEXISTS(c.dosName), -1) << c.dosName;
  }
  // A name of 100 characters is used as its first 79.
  std::string name;
  while (name.size() < 72) name += ".\\";
  // The loop stops at 72 characters, 36 ".\" pairs that each stay in the current directory;
  // CUT.TXT brings the name to 79 and 21 asterisks pad it to 100. Asterisks are refused in names,
  // so the create succeeds only because the part past 79 is not read.
  name += "CUT.TXT";
  name += std::string(100 - name.size(), '*');
  EXPECT_EQ(createErr(name), 0);
  EXPECT_TRUE(fs::exists(c / "CUT.TXT"));
  // Renamed files get the DOS form too.
  std::int16_t err = 0;
  FRENAME("newfile.txt", "\\tarvik\\renamedfile.data", err);
  EXPECT_EQ(err, 0);
  EXPECT_TRUE(fs::exists(c / "TARVIK/RENAMEDF.DAT"));
  EXPECT_FALSE(fs::exists(c / "NEWFILE.TXT"));
}

TEST_F(DosFiles, DotDotStopsAtTheRoot) {
  std::int16_t err = 0;
  // Each .. at the root stays at the root, so \..\..\TARVIK ends in \TARVIK; drive 2 is C.
  SETDIR("\\..\\..\\TARVIK", err);
  EXPECT_EQ(err, 0);
  EXPECT_EQ(platform::dos::currentDir(2), "\\TARVIK");
  EXPECT_EQ(readAll("..\\..\\..\\TARVIK\\USER.ACT"), "users");
  EXPECT_EQ(readAll("USER.ACT"), "users");
  // Four .. parts from \TARVIK go past the root, so the file is made at the drive root and not
  // under tmp.
  EXPECT_EQ(createErr("..\\..\\..\\..\\ESCAPE.TXT"), 0);
  EXPECT_TRUE(fs::exists(c / "ESCAPE.TXT"));
  EXPECT_FALSE(fs::exists(tmp / "ESCAPE.TXT"));
  SETDIR("..", err);
  EXPECT_EQ(err, 0);
  EXPECT_EQ(platform::dos::currentDir(2), "\\");
}

// Four links lead out of the drive: OUT and LEAK.TXT by absolute paths, CLIMB.TXT by a relative
// path that climbs out, and UP to the directory above. Each must be refused, while the three links
// that resolve inside the drive are followed.
TEST_F(DosFiles, LinksOutOfTheDriveAreRefused) {
  fs::create_directory_symlink(outside, c / "OUT");
  fs::create_symlink(outside / "SECRET.TXT", c / "LEAK.TXT");
  fs::create_symlink("../outside/SECRET.TXT", c / "CLIMB.TXT");
  fs::create_directory_symlink("..", c / "UP");
  // Links that stay inside the drive are followed.
  fs::create_symlink(c / "TARVIK" / "USER.ACT", c / "ABS.TXT");
  fs::create_symlink("TARVIK/../TARVIK/USER.ACT", c / "REL.TXT");
  fs::create_directory_symlink("TARVIK", c / "T");

  // For each outward name, both opens, the create, the delete and the rename answer 5, FEXISTS
  // reports no file, and the attribute set is dropped so the read-back is 0; UP\outside\SECRET.TXT
  // reaches the outside file through the directory link.
  for (const char* name : {"LEAK.TXT", "CLIMB.TXT", "OUT\\SECRET.TXT", "UP\\outside\\SECRET.TXT"}) {
    EXPECT_EQ(openErr(name, accessRead), 5) << name;
    EXPECT_EQ(openErr(name, accessReadWrite), 5) << name;
    EXPECT_EQ(createErr(name), 5) << name;
    EXPECT_EQ(FEXISTS(name), 0) << name;
    std::int16_t err = 0, attr = 0;
    FDELETE(name, err);
    EXPECT_EQ(err, 5) << name;
    FRENAME(name, "MOVED.TXT", err);
    EXPECT_EQ(err, 5) << name;
    FSETATTR(name, attrReadOnly);
    FGETATTR(name, attr);
    EXPECT_EQ(attr, 0) << name;
  }
  EXPECT_EQ(createErr("OUT\\NEW.TXT"), 5);
  std::int16_t err = 0;
  SETDIR("OUT", err);
  EXPECT_EQ(err, 5);
  SETDIR("UP", err);
  EXPECT_EQ(err, 5);
  FRENAME("LOCKED.TXT", "OUT\\LOCKED.TXT", err);
  EXPECT_EQ(err, 5);

  // The outside file keeps its content and its owner write permission, so the refused FSETATTR did
  // not reach it, and neither the create nor the rename left a file there.
  EXPECT_EQ(harness::readFile(outside / "SECRET.TXT"), "outside");
  EXPECT_EQ(fs::status(outside / "SECRET.TXT").permissions() & fs::perms::owner_write, fs::perms::owner_write);
  EXPECT_FALSE(fs::exists(outside / "NEW.TXT"));
  EXPECT_FALSE(fs::exists(outside / "LOCKED.TXT"));
  EXPECT_TRUE(fs::is_symlink(c / "LEAK.TXT"));

  EXPECT_EQ(readAll("ABS.TXT"), "users");
  EXPECT_EQ(readAll("REL.TXT"), "users");
  EXPECT_EQ(readAll("T\\USER.ACT"), "users");
  SETDIR("T", err);
  EXPECT_EQ(err, 0);
  EXPECT_EQ(readAll("USER.ACT"), "users");
  EXPECT_EQ(readAll("..\\LOCKED.TXT"), "keep me");  // ".." is worked out on the DOS path
  // Host paths handed to outside programs are the real ones, and only inside.
  std::string host;
  // hostPath returns an error code and fills host; with T as the current directory, both results
  // name the real TARVIK directory, with the stored upper-case name for user.act.
  EXPECT_EQ(platform::dos::hostPath("user.act", host), 0);
  EXPECT_EQ(host, (c / "TARVIK" / "USER.ACT").string());
  EXPECT_EQ(platform::dos::hostPath(".", host), 0);
  EXPECT_EQ(host, (c / "TARVIK").string());
  EXPECT_EQ(platform::dos::hostPath("\\LEAK.TXT", host), 5);
}

// The file holds 1089 A's then 500 B's. Records count from 1, so record 2 of length 1089 starts at
// byte 1089, where only the B's remain: the read gets 500 bytes, status -1 marks the end, and the
// last 589 places of the buffer keep their dots.
TEST_F(DosFiles, ShortReadLeavesTheRestOfTheBuffer) {
  put("USER.ACT", std::string(1089, 'A') + std::string(500, 'B'));
  std::int16_t handle = 0, err = 0, status = 0;
  FOPEN("USER.ACT", accessRead, shareDenyNone, handle, err);
  ASSERT_EQ(err, 0);
  FSEEKREC(handle, 1089, 2);
  std::string buffer(1089, '.');
  std::int32_t count = 0;
  FREAD(handle, buffer, count, status);
  EXPECT_EQ(count, 500);
  EXPECT_EQ(status, -1);
  EXPECT_EQ(buffer, std::string(500, 'B') + std::string(589, '.'));
  FREAD(handle, buffer, count, status);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(status, -1);
  FCLOSE(handle);
}

TEST_F(DosFiles, SeekingAndPositions) {
  std::int16_t handle = 0, err = 0, status = 0;
  FCREATE("REC.DAT", 0, handle, err);
  ASSERT_EQ(err, 0);
  EXPECT_EQ(FPOS(handle), 1);
  EXPECT_EQ(FSIZE(handle), 0);
  // The record offset is a 32-bit product of two unsigned 16-bit numbers.
  const struct {
    std::int16_t reclen, recno;
    std::int64_t offset;
  } recs[] = {{1089, 3, 2178}, {1089, 61, 65340}, {1089, 100, 107811}, {1089, 1, 0}, {-1, 2, 65535}};
  // FPOS counts from 1, so it shows offset plus one. Record n of length L starts at (n-1)*L:
  // 2*1089 = 2178, 60*1089 = 65340, 99*1089 = 107811, which needs more than 16 bits, and record 1
  // starts at 0. A length of -1 is taken as 65535, so its record 2 starts at 65535.
  for (const auto& r : recs) {
    FSEEKREC(handle, r.reclen, r.recno);
    EXPECT_EQ(FPOS(handle), r.offset + 1) << r.recno;
  }
  std::int32_t count = 0;
  FSEEKTO(handle, 1);
  FWRITE(handle, "0123456789", count, status);
  EXPECT_EQ(count, 10);
  EXPECT_EQ(status, 0);
  FSEEKTO(handle, 4);
  EXPECT_EQ(FPOS(handle), 4);
  std::int64_t size = 0;
  FSIZE(handle, size);
  EXPECT_EQ(size, 10);
  EXPECT_EQ(FPOS(handle), 4);  // kept
  FSEEKREL(handle, 2);
  EXPECT_EQ(FPOS(handle), 6);
  FSEEKEND(handle);
  EXPECT_EQ(FPOS(handle), 11);
  // A zero-byte write makes the position the size; FTRUNC does it at a length.
  FSEEKTO(handle, 8);
  // Position 8 is offset 7, so the empty write cuts the ten bytes to seven.
  FWRITE(handle, "", count, status);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(FSIZE(handle), 7);
  FTRUNC(handle, 3, err);
  EXPECT_EQ(err, 0);
  EXPECT_EQ(FSIZE(handle), 3);
  FTRUNC(handle, 5, err);
  EXPECT_EQ(err, 0);
  FCLOSE(handle);
  EXPECT_EQ(get("REC.DAT"), std::string("012") + std::string(2, '\0'));
  // A closed handle answers as DOS does.
  EXPECT_EQ(FSIZE(handle), 0);
  EXPECT_EQ(FPOS(handle), 7);  // error 6 + 1
  FWRITE(handle, "x", count, status);
  EXPECT_EQ(status, 6);
}

// FMKNEW answers 80 for an existing file and leaves its content; FCREATE on the same name then
// empties it.
TEST_F(DosFiles, CreateEmptiesAndMakeNewRefuses) {
  put("AUDIT.ACT", "old entries");
  std::int16_t handle = 0, err = 0;
  FMKNEW("AUDIT.ACT", 0, handle, err);
  EXPECT_EQ(err, 80);
  EXPECT_EQ(get("AUDIT.ACT"), "old entries");
  FCREATE("AUDIT.ACT", 0, handle, err);
  ASSERT_EQ(err, 0);
  FCLOSE(handle);
  EXPECT_EQ(get("AUDIT.ACT"), "");
  FMKNEW("fresh.act", 0, handle, err);
  EXPECT_EQ(err, 0);
  FCLOSE(handle);
  EXPECT_TRUE(fs::exists(c / "FRESH.ACT"));
  // Created read-only: the handle still writes, the file refuses later writers.
  FCREATE("RO.TXT", attrReadOnly, handle, err);
  ASSERT_EQ(err, 0);
  std::int32_t count = 0;
  std::int16_t status = 0;
  FWRITE(handle, "data", count, status);
  EXPECT_EQ(status, 0);
  FCLOSE(handle);
  EXPECT_EQ(openErr("RO.TXT", accessWrite), 5);
  EXPECT_EQ(get("RO.TXT"), "data");
}

// Two handles on one empty file are both put in append mode and their writes alternate. Each
// 90-byte write lands at the file's current end rather than at the handle's own position, so the
// file ends as three a-b pairs, 540 bytes, with no write over another.
TEST_F(DosFiles, AppendModeWritesWholeEntriesAtTheEnd) {
  put("AUDIT.ACT", "");
  std::int16_t a = 0, b = 0, err = 0, status = 0;
  FOPEN("AUDIT.ACT", accessReadWrite, shareDenyNone, a, err);
  FOPEN("AUDIT.ACT", accessReadWrite, shareDenyNone, b, err);
  FAPPEND(a, err);
  EXPECT_EQ(err, 0);
  FAPPEND(b, err);
  std::int32_t count = 0;
  for (int i = 0; i < 3; ++i) {
    FWRITE(a, std::string(90, 'a'), count, status);
    FWRITE(b, std::string(90, 'b'), count, status);
  }
  FCLOSE(a);
  FCLOSE(b);
  std::string expected;
  for (int i = 0; i < 3; ++i) expected += std::string(90, 'a') + std::string(90, 'b');
  EXPECT_EQ(get("AUDIT.ACT"), expected);
}

// failNext makes the next read or write fail with the given host errno; the third argument is the
// number of bytes that get through first, as the full-disk case shows with 40.
TEST_F(DosFiles, DeviceFaultsAndFullDisk) {
  put("DATA.DAT", std::string(100, 'x'));
  std::int16_t handle = 0, err = 0, status = 0;
  std::int32_t count = 0;
  FOPEN("DATA.DAT", accessReadWrite, shareDenyNone, handle, err);
  ASSERT_EQ(err, 0);

  std::string buffer(10, '.');
  platform::dos::failNext(platform::dos::Fault::Read, EIO);
  FREAD(handle, buffer, count, status);
  EXPECT_EQ(status, 11);  // read fault
  EXPECT_EQ(count, 10);

  platform::dos::failNext(platform::dos::Fault::Write, EIO);
  FWRITE(handle, "abc", count, status);
  EXPECT_EQ(status, 10);  // write fault
  EXPECT_EQ(count, 3);

  platform::dos::failNext(platform::dos::Fault::Write, EROFS);
  FWRITE(handle, "abc", count, status);
  EXPECT_EQ(status, 19);  // write-protected

  // A disk that fills during the write: the bytes that fitted, status -1.
  FSEEKTO(handle, 1);
  // The failed abc writes left the 100 x's as they were; from position 1 the 40 y's that fit
  // overwrite the first 40 bytes and the size stays 100.
  platform::dos::failNext(platform::dos::Fault::Write, ENOSPC, 40);
  FWRITE(handle, std::string(90, 'y'), count, status);
  EXPECT_EQ(count, 40);
  EXPECT_EQ(status, -1);
  FCLOSE(handle);
  EXPECT_EQ(get("DATA.DAT"), std::string(40, 'y') + std::string(60, 'x'));
}

TEST_F(DosFiles, ExistenceTest) {
  EXPECT_EQ(FEXISTS("\\TARVIK\\USER.ACT"), -1);
  EXPECT_EQ(FEXISTS("\\tarvik\\user.act"), -1);
  EXPECT_EQ(FEXISTS("LOCKED.TXT"), -1);
  EXPECT_EQ(FEXISTS("\\TARVIK"), 0);
  EXPECT_EQ(FEXISTS(""), 0);
  EXPECT_EQ(FEXISTS("NOPE"), 0);
  EXPECT_EQ(FEXISTS("D:\\X"), 0);
  // A named pipe counts as no file; opening a pipe that has no writer for reading would block,
  // which the check must not do.
  ASSERT_EQ(mkfifo((c / "PIPE").c_str(), 0644), 0);
  EXPECT_EQ(FEXISTS("PIPE"), 0);  // and does not hang
  std::int16_t flag = 5;
  FEXISTS("LOCKED.TXT", flag);
  EXPECT_EQ(flag, -1);
}

TEST_F(DosFiles, RenameNeverReplaces) {
  put("USER.ACT", "live");
  put("USER.$$$", "stale");
  std::int16_t err = 0;
  FRENAME("USER.ACT", "USER.$$$", err);
  EXPECT_EQ(err, 5);
  EXPECT_EQ(get("USER.ACT"), "live");
  EXPECT_EQ(get("USER.$$$"), "stale");
  FRENAME("USER.ACT", "\\TARVIK\\MOVED.ACT", err);  // another directory moves it
  EXPECT_EQ(err, 0);
  EXPECT_EQ(get("TARVIK/MOVED.ACT"), "live");
  FRENAME("TARVIK", "SUITE", err);  // directories may be renamed too
  EXPECT_EQ(err, 0);
  EXPECT_TRUE(fs::is_directory(c / "SUITE"));
}

// Attributes other than read-only need user extended attributes on the host; xattrs records
// whether the file accepts one, and without them only bit 1, read-only, survives, which is why the
// expected value is masked with 1.
TEST_F(DosFiles, Attributes) {
  put("TARVIK.BAK", "x");
  const struct {
    std::int16_t set, get;
  } cases[] = {{3, 3}, {0, 0}, {0xFF, 0x27}, {attrHidden | attrSystem, 6}, {attrArchive, 0x20}, {1, 1}, {0, 0}};
  const bool xattrs = setxattr((c / "TARVIK.BAK").c_str(), "user.test", "1", 1, 0) == 0;
  // Of 0xFF only the bits in 0x27 are kept; hidden with system reads 6 and archive 0x20.
  for (const auto& a : cases) {
    FSETATTR("tarvik.bak", a.set);
    std::int16_t attr = -1;
    FGETATTR("tarvik.bak", attr);
    EXPECT_EQ(attr, xattrs ? a.get : (a.get & 1)) << a.set;
  }
  std::int16_t attr = -1;
  FGETATTR("NOPE", attr);
  EXPECT_EQ(attr, 0);
  FGETATTR("\\TARVIK", attr);
  EXPECT_EQ(attr, 0x10);
  FSETATTR("\\TARVIK", attrHidden | attrReadOnly);
  FGETATTR("\\TARVIK", attr);
  EXPECT_EQ(attr, xattrs ? 0x12 : 0x10);  // read-only is for files only
  EXPECT_NE(fs::status(c / "TARVIK").permissions() & fs::perms::owner_write, fs::perms::none);
}

// The stored user.DOSATTRIB value is read as hexadecimal text after a 0x or 0X prefix, with digits
// in either case; values that do not read give 0. 0x2A reads as 0x22 because its 0x08 bit is not
// one of the three taken from it.
TEST_F(DosFiles, AttributesAreReadTolerantly) {
  put("F.TXT", "x");
  const std::string file = (c / "F.TXT").string();
  if (setxattr(file.c_str(), "user.test", "1", 1, 0) != 0) GTEST_SKIP() << "no user attributes here";
  const struct {
    std::string stored;
    std::int16_t attr;
  } cases[] = {
      {"0x22", 0x22},
      {std::string("0x22\0", 5), 0x22},
      {"0X6", 0x06},
      {"0x2A", 0x22},  // only hidden, system and archive come from the attribute
      {"0x2a", 0x22},
      {std::string("0x20\0\x03\0\x03\0\0\0", 12), 0x20},  // Samba's binary form
      {"garbage", 0},
      {"0x", 0},
  };
  for (const auto& t : cases) {
    // The value is stored with its full size, so bytes after an embedded NUL reach the attribute
    // too; the expected results show they do not change what is read.
    ASSERT_EQ(setxattr(file.c_str(), "user.DOSATTRIB", t.stored.data(), t.stored.size(), 0), 0);
    std::int16_t attr = -1;
    FGETATTR("F.TXT", attr);
    EXPECT_EQ(attr, t.attr) << t.stored;
  }
}

// Attributes set here must be seen by a separate program given the same drive through
// TARVIK_DRIVES, so they are kept with the host file. It prints one two-digit hex value per
// argument: 07 for read-only, hidden and system, 10 for the directory, 00 for the missing name, or
// 01 when only read-only can be kept.
TEST_F(DosFiles, AttributesSurviveIntoANewProcess) {
  put("TARVIK.BAK", "x");
  const bool xattrs = setxattr((c / "TARVIK.BAK").c_str(), "user.test", "1", 1, 0) == 0;
  FSETATTR("TARVIK.BAK", attrReadOnly | attrHidden | attrSystem);
  harness::RunOptions opts;
  opts.args = {"\\TARVIK.BAK", "\\TARVIK", "NOPE"};
  opts.env["TARVIK_DRIVES"] = "C=" + c.string();
  const harness::Run run = harness::runProgram("dos_getattr", opts);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, xattrs ? "07\n10\n00\n" : "01\n10\n00\n");
}

// Opens one file until the layer refuses, then checks that the refusal is 4, the first handle is 5
// and there were at least 15; the 1000 cap ends the loop if no limit is hit. After all are closed,
// 5 is given out again with its share mode stored.
TEST_F(DosFiles, HandlesFromFiveUntilTheTableIsFull) {
  std::vector<std::int16_t> handles;
  std::int16_t handle = 0, err = 0;
  for (;;) {
    FOPEN("LOCKED.TXT", accessRead, shareDenyNone, handle, err);
    if (err) break;
    handles.push_back(handle);
    ASSERT_LT(handles.size(), 1000u);
  }
  EXPECT_EQ(err, 4);  // too many open files
  ASSERT_FALSE(handles.empty());
  EXPECT_EQ(handles.front(), 5);
  EXPECT_GE(handles.size(), 15u);
  for (std::int16_t h : handles) FCLOSE(h);
  FOPEN("LOCKED.TXT", accessRead, shareDenyWrite, handle, err);
  EXPECT_EQ(err, 0);
  EXPECT_EQ(handle, 5);
  EXPECT_EQ(platform::dos::shareMode(handle), shareDenyWrite);  // recorded
  FCLOSE(handle);
}
