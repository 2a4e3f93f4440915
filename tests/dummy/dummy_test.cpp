// DUMMY run headless on temporary drives.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <cerrno>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "tests/common/harness.h"
#include "tests/dummy/fixture.h"

namespace {

using harness::fs::path;
using harness::readFile;
using harness::RunOptions;
using harness::runProgram;
using harness::TempDir;
using harness::writeFile;

// The entry a run at 10:59:59 on 1 March 1994 writes.
const std::string kEntry =
    "    "
    "SYSTEM ERROR             "
    "Shell Access   "
    "10:59"
    "10:59"
    "00:00"
    "Attempted "
    "DOS Shell "
    "03-01-94"
    "   ";

const std::string kWarning = "   WARNING  WARNING  WARNING";
const std::string kProtected = "This is a Tarvik protected area!";
const std::string kPressKey = "Press any key to continue";

class Dummy : public dummytest::DummyDrive {
 protected:
  RunOptions options(const std::string& keys = "x") const {
    RunOptions o;
    o.keys = keys;
    o.env = {{"TARVIK_DRIVES", "C=" + c.string()},
             {"DOSPATH", "C:\\DOS;C:\\TARVIK;C:\\UTIL"},
             {"COMSPEC", "C:\\DUMMY.COM"},
             {"TARVIK_DATE", "03-01-1994"},
             {"TARVIK_TIME", "10:59:59"}};
    o.cwd = c;
    return o;
  }
};

bool readOnly(const path& file) {
  struct stat st {};
  return ::stat(file.c_str(), &st) == 0 && (st.st_mode & S_IWUSR) == 0;
}

// The hidden bit, or -1 when the file system keeps no extended attributes.
int hidden(const path& file) {
  char buf[32] = {};
  ssize_t n = ::getxattr(file.c_str(), "user.DOSATTRIB", buf, sizeof buf - 1);
  if (n < 0) return errno == ENOTSUP ? -1 : 0;
  return (std::stoi(std::string(buf, static_cast<std::size_t>(n)), nullptr, 16) & 2) ? 1 : 0;
}

TEST_F(Dummy, WritesTheExactEntryIntoANewLog) {
  auto run = runProgram("dummy", options());
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(readFile(c / "TARVIK" / "AUDIT.ACT"), kEntry);
}

TEST_F(Dummy, AppendsAfterEarlierBytesUntouched) {
  std::string earlier;
  for (int i = 0; i < 180; ++i) earlier += static_cast<char>(i * 7 + 1);
  struct Case {
    const char* what;
    std::string before;
  };
  for (const Case& k : {Case{"empty file", ""}, Case{"two entries", earlier},
                        Case{"unaligned size", earlier.substr(0, 95)}}) {
    SCOPED_TRACE(k.what);
    writeFile(c / "TARVIK" / "AUDIT.ACT", k.before);
    auto run = runProgram("dummy", options());
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(readFile(c / "TARVIK" / "AUDIT.ACT"), k.before + kEntry);
  }
}

TEST_F(Dummy, ShowsTheWarningAndClearsTheScreenAfterOneKey) {
  RunOptions o = options("{Snap}x");
  o.screenFile = tmp / "screen";
  auto run = runProgram("dummy", o);
  EXPECT_EQ(run.status, 0) << run.err;
  auto snap = harness::readScreen(o.screenFile.string() + ".1");
  ASSERT_TRUE(snap);

  std::array<std::uint8_t, 4000> expected{};
  for (std::size_t i = 0; i < 4000; i += 2) expected[i] = ' ', expected[i + 1] = 0x07;
  auto put = [&](int row, int col, const std::string& text, std::uint8_t attr) {
    for (std::size_t i = 0; i < text.size(); ++i) {
      std::size_t cell = (static_cast<std::size_t>(row - 1) * 80 + static_cast<std::size_t>(col - 1) + i) * 2;
      expected[cell] = static_cast<std::uint8_t>(text[i]);
      expected[cell + 1] = attr;
    }
  };
  put(6, 24, kWarning, 0x0C);
  put(10, 24, kProtected, 0x0E);
  put(25, 28, kPressKey, 0x0C);
  for (int row = 1; row <= 25; ++row) {
    for (int col = 1; col <= 80; ++col) {
      std::size_t cell = (static_cast<std::size_t>(row - 1) * 80 + static_cast<std::size_t>(col - 1)) * 2;
      ASSERT_EQ(snap->ch(row, col), expected[cell]) << "row " << row << " col " << col;
      ASSERT_EQ(snap->attr(row, col), expected[cell + 1]) << "row " << row << " col " << col;
    }
  }

  ASSERT_TRUE(run.screen);
  for (std::size_t i = 0; i < 4000; i += 2) {
    ASSERT_EQ(run.screen->bytes[i], ' ') << "cell " << i / 2;
    ASSERT_EQ(run.screen->bytes[i + 1], 0x07) << "cell " << i / 2;
  }
}

TEST_F(Dummy, WaitsForAKeyBeforeEnding) {
  // With no key at all the headless run ends at the wait, after the entry.
  auto run = runProgram("dummy", options(""));
  EXPECT_EQ(run.status, 3);
  EXPECT_EQ(readFile(c / "TARVIK" / "AUDIT.ACT"), kEntry);
  ASSERT_TRUE(run.screen);
  EXPECT_EQ(run.screen->rowText(25), std::string(27, ' ') + kPressKey);
}

// A command asked for (-c as POSIX shells take it, /C as DOS callers give
// it) is refused with the status of a command that could not be run; a
// plain shell ends with 0. Nothing runs, and every run writes its entry.
TEST_F(Dummy, RefusesCommandsWith126AndShellsWith0) {
  const path marker = tmp / "ran";
  struct Case {
    std::vector<std::string> args;
    int status;
  };
  const std::vector<Case> cases = {{{"/C", "DIR"}, 126},
                                   {{"/CDIR"}, 126},
                                   {{"-c", "ls"}, 126},
                                   {{"-c", "touch " + marker.string()}, 126},
                                   {{"/c", "touch", marker.string()}, 126},
                                   {{"-lc", "touch " + marker.string()}, 126},
                                   {{"-e", "-c", "touch " + marker.string()}, 126},
                                   {{}, 0},
                                   {{"-i"}, 0},
                                   {{"-l"}, 0},
                                   {{"--login"}, 0},
                                   {{"--", "-c", "x"}, 0}};
  std::string log;
  for (const Case& k : cases) {
    std::string what;
    for (const auto& a : k.args) what += a + " ";
    SCOPED_TRACE(what);
    RunOptions o = options();
    o.args = k.args;
    auto run = runProgram("dummy", o);
    EXPECT_EQ(run.status, k.status) << run.err;
    EXPECT_EQ(run.out, "");
    log += kEntry;
    EXPECT_EQ(readFile(c / "TARVIK" / "AUDIT.ACT"), log);
  }
  EXPECT_FALSE(harness::fs::exists(marker));
}

// The restore step runs nothing either: a command asked for still ends 126.
TEST_F(Dummy, RestoreStepRefusesTheCommandToo) {
  RunOptions o = options();
  o.env["DOSPATH"] = "C:\\DOS";
  o.args = {"-c", "ls"};
  auto run = runProgram("dummy", o);
  EXPECT_EQ(run.status, 126);
  EXPECT_NE(run.err.find("System restart requested."), std::string::npos) << run.err;
}

// The configuration files end read-only and hidden whatever they held and
// however they started; a missing or broken TARVIK.V4 stops nothing.
TEST_F(Dummy, LeavesConfigurationReadOnlyAndHidden) {
  std::string full;
  for (int i = 1; i <= 16; ++i) full += std::to_string(i) + "\r\n";
  struct Case {
    const char* what;
    const char* v4;  // nullptr: no file
    bool startReadOnly;
  };
  for (const Case& k : {Case{"full", full.c_str(), false}, Case{"already protected", full.c_str(), true},
                        Case{"short", "7,0,15\r\n", false}, Case{"not numbers", "abc,def\r\n", false},
                        Case{"empty", "", false}, Case{"missing", nullptr, false}}) {
    SCOPED_TRACE(k.what);
    TempDir t;
    const path d = t / "c";
    harness::fs::create_directories(d / "TARVIK");
    const path v4 = d / "TARVIK" / "TARVIK.V4", bak = d / "TARVIK" / "TARVIK.BAK";
    if (k.v4) writeFile(v4, k.v4);
    writeFile(bak, "backup");
    if (k.startReadOnly) {
      harness::fs::permissions(bak, harness::fs::perms::owner_write, harness::fs::perm_options::remove);
      if (k.v4) harness::fs::permissions(v4, harness::fs::perms::owner_write, harness::fs::perm_options::remove);
    }
    RunOptions o = options("{Snap}x");
    o.env["TARVIK_DRIVES"] = "C=" + d.string();
    o.cwd = d;
    o.screenFile = t / "screen";
    auto run = runProgram("dummy", o);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(readFile(d / "TARVIK" / "AUDIT.ACT"), kEntry);
    auto snap = harness::readScreen(o.screenFile.string() + ".1");
    ASSERT_TRUE(snap);
    EXPECT_EQ(snap->rowText(10), std::string(23, ' ') + kProtected);
    for (const path& f : {bak, v4}) {
      if (f == v4 && !k.v4) {
        EXPECT_FALSE(harness::fs::exists(v4));
        continue;
      }
      EXPECT_TRUE(readOnly(f)) << f;
      EXPECT_NE(hidden(f), 0) << f;
    }
    if (k.v4) {
      EXPECT_EQ(readFile(v4), k.v4);
    }
    EXPECT_EQ(readFile(bak), "backup");
  }
}

// Which drive's \TARVIK gets the entry, for a PATH.
TEST_F(Dummy, FindsTheHomeDriveInPath) {
  struct Case {
    const char* dosPath;
    char home;
  };
  for (const Case& k : {Case{"C:\\DOS;D:\\TARVIK;C:\\UTIL", 'D'}, Case{"c:\\dos;d:\\tarvik;c:\\util", 'D'},
                        Case{"C:\\TARVIK;D:\\TARVIK", 'C'}, Case{"C:\\APPS\\TARVIK;D:\\TARVIK", 'D'},
                        Case{"E:\\TARVIK2;D:\\TARVIK", 'E'}, Case{"D:\\TARVIK\\BIN", 'D'},
                        // Either separator, as every DOS path takes.
                        Case{"C:/DOS;D:/TARVIK;C:/UTIL", 'D'}, Case{"c:/apps/tarvik;e:/tarvik/bin", 'E'},
                        // Nothing before ":\TARVIK": the current drive (E, from the
                        // working directory), not the later D and not a restore.
                        Case{":\\TARVIK;D:\\TARVIK", 'E'}}) {
    SCOPED_TRACE(k.dosPath);
    TempDir t;
    std::string drives;
    for (char letter : {'C', 'D', 'E'}) {
      harness::fs::create_directories(t / std::string(1, letter) / "TARVIK");
      drives += std::string(drives.empty() ? "" : ";") + letter + "=" + (t / std::string(1, letter)).string();
    }
    writeFile(t / "C" / "DUMMY.COM", "guard");
    RunOptions o = options();
    o.env["TARVIK_DRIVES"] = drives;
    o.env["DOSPATH"] = k.dosPath;
    o.cwd = t / "E";
    auto run = runProgram("dummy", o);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err.find("restart"), std::string::npos) << run.err;
    for (char letter : {'C', 'D', 'E'}) {
      const path log = t / std::string(1, letter) / "TARVIK" / "AUDIT.ACT";
      EXPECT_EQ(harness::fs::exists(log), letter == k.home) << letter;
    }
    EXPECT_EQ(readFile(t / std::string(1, k.home) / "TARVIK" / "AUDIT.ACT"), kEntry);
    EXPECT_EQ(readFile(t / "C" / "DUMMY.COM"), "guard");
  }
}

// No suite directory on the PATH: the real interpreter takes the guard's
// place and the machine restarts, with no entry and no warning.
TEST_F(Dummy, RestoresTheInterpreterWhenPathLacksTheSuite) {
  struct Case {
    const char* what;
    const char* dosPath;  // nullptr: unset
    const char* comspec;
    const char* renamedTo;  // path below the drive, or nullptr: stays
    bool haveReal = true;   // OMMAND.COM present in the current directory
  };
  for (const Case& k : {Case{"other dirs", "C:\\APPS\\TARVIK;C:\\DOS", "C:\\DUMMY.COM", "DUMMY.COM"},
                        Case{"no PATH", nullptr, "C:\\DUMMY.COM", "DUMMY.COM"},
                        Case{"empty PATH", "", "c:\\dummy.com", "DUMMY.COM"},
                        Case{"other directory", "C:\\DOS", "C:\\DOS\\SHELL.COM", "DOS/SHELL.COM"},
                        Case{"no COMSPEC", "C:\\DOS", "", nullptr},
                        // ".." stops at the root: nothing outside the drive is touched.
                        Case{"climbing out", "C:\\DOS", "C:\\..\\..\\OUTSIDE.TXT", "OUTSIDE.TXT"},
                        // Nothing to put in its place: the guard is not deleted.
                        Case{"no real interpreter", "C:\\DOS", "C:\\DUMMY.COM", nullptr, false},
                        // OMMAND.COM cannot take a name on another drive, nor
                        // one in a missing directory: nothing is deleted.
                        Case{"other drive", "C:\\DOS", "D:\\DUMMY.COM", nullptr},
                        Case{"missing directory", "C:\\DOS", "C:\\NODIR\\DUMMY.COM", nullptr}}) {
    SCOPED_TRACE(k.what);
    TempDir t;
    const path d = t / "c";
    harness::fs::create_directories(d / "BIN");
    harness::fs::create_directories(d / "DOS");
    harness::fs::create_directories(d / "TARVIK");
    const path other = t / "d";
    harness::fs::create_directories(other);
    writeFile(d / "DUMMY.COM", "guard");
    writeFile(other / "DUMMY.COM", "guard");
    if (k.haveReal) writeFile(d / "BIN" / "OMMAND.COM", "real interpreter");
    writeFile(t / "OUTSIDE.TXT", "host file");
    RunOptions o = options();
    o.env["TARVIK_DRIVES"] = "C=" + d.string() + ";D=" + other.string();
    if (k.dosPath) {
      o.env["DOSPATH"] = k.dosPath;
    } else {
      o.env.erase("DOSPATH");
    }
    o.env["COMSPEC"] = k.comspec;
    o.cwd = d / "BIN";
    auto run = runProgram("dummy", o);
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.err.find("System restart requested."), std::string::npos) << run.err;
    if (k.renamedTo) {
      EXPECT_EQ(readFile(d / k.renamedTo), "real interpreter");
      EXPECT_FALSE(harness::fs::exists(d / "BIN" / "OMMAND.COM"));
    } else {
      if (k.haveReal) {
        EXPECT_EQ(readFile(d / "BIN" / "OMMAND.COM"), "real interpreter");
      }
      EXPECT_EQ(readFile(d / "DUMMY.COM"), "guard");
      EXPECT_EQ(readFile(other / "DUMMY.COM"), "guard");
    }
    EXPECT_EQ(readFile(t / "OUTSIDE.TXT"), "host file");
    EXPECT_FALSE(harness::fs::exists(d / "TARVIK" / "AUDIT.ACT"));
    ASSERT_TRUE(run.screen);
    for (int row = 1; row <= 25; ++row) EXPECT_EQ(run.screen->rowText(row), "") << row;
  }
}

// Many guards at once on one log, first missing and then in use: every
// entry whole, none lost. Each round starts its runs together.
TEST_F(Dummy, ConcurrentRunsLoseNoEntry) {
  constexpr int kRuns = 50;
  constexpr int kRounds = 8;
  const RunOptions o = options();
  for (int round = 1; round <= kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    std::vector<int> status(kRuns, -1);
    std::latch go(kRuns);
    std::vector<std::thread> threads;
    for (int i = 0; i < kRuns; ++i) {
      threads.emplace_back([&, i] {
        go.arrive_and_wait();
        status[static_cast<std::size_t>(i)] = runProgram("dummy", o).status;
      });
    }
    for (auto& th : threads) th.join();
    for (int i = 0; i < kRuns; ++i) EXPECT_EQ(status[static_cast<std::size_t>(i)], 0) << "run " << i;
    const std::string log = readFile(c / "TARVIK" / "AUDIT.ACT");
    ASSERT_EQ(log.size(), kEntry.size() * kRuns * round);
    for (std::size_t at = 0; at < log.size(); at += 90) ASSERT_EQ(log.substr(at, 90), kEntry) << "entry " << at / 90 + 1;
  }
}

}  // namespace
