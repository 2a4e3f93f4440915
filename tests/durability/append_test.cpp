// Appends to the audit log against its trim and a full disk, and files the
// rewrites must leave alone.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <latch>

#include "tests/durability/procs.h"
#include "tests/sweeper/tmpfs.h"

namespace {

using namespace durable;

// The trim of the log racing many DUMMY runs: every entry is kept, none
// doubled or torn, and no file is left over.
TEST(AuditRace, TrimAmongFiftyGuardsKeepsEveryEntry) {
  constexpr int guards = 50, numbered = 4100;
  std::string log;
  for (int k = 1; k <= numbered; ++k) log += sweepertest::auditEntry(k);
  const int n = rounds(3, 40);
  for (int round = 1; round <= n; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    Drive d;
    d.write("AUDIT.ACT", log);
    std::latch go(guards + 1);
    std::vector<std::thread> threads;
    std::vector<int> status(guards + 1, -1);
    for (int i = 0; i <= guards; ++i) {
      threads.emplace_back([&, i] {
        go.arrive_and_wait();
        // The trim starts among the guards, not before them all.
        if (i == guards) usleep(static_cast<useconds_t>(2000 * (round % 5)));
        Child run(i == guards ? command("sweeper", "*6") : command("dummy", ""), suiteEnv(d), d.dir());
        status[static_cast<std::size_t>(i)] = run.wait();
      });
    }
    for (auto& t : threads) t.join();
    for (int s : status) EXPECT_EQ(s, 0);
    const std::string now = d.read("AUDIT.ACT");
    ASSERT_EQ(now.size() % 90, 0u);
    // Trimmed once: the newest numbered entries, the guards' entries
    // written before the trim, then those written after it.
    int guardEntries = 0, next = 0;
    for (std::size_t at = 0; at < now.size(); at += 90) {
      const std::string e = now.substr(at, 90);
      if (e == dummyEntry) {
        ++guardEntries;
        continue;
      }
      const int k = std::stoi(e.substr(10, 19));
      ASSERT_EQ(e, sweepertest::auditEntry(k));
      ASSERT_EQ(guardEntries, 0) << "a numbered entry after a guard's";
      if (next != 0) {
        ASSERT_EQ(k, next) << "entries missing or doubled";
      }
      next = k + 1;
    }
    EXPECT_EQ(next, numbered + 1);
    EXPECT_EQ(guardEntries, guards);
    EXPECT_EQ(entries(d), (std::vector<std::string>{"AUDIT.ACT", "MAIL", "TARVIK.V4"}));
  }
}

// Fills the file system holding file until not one more byte fits.
void fill(const fs::path& file) {
  FILE* f = std::fopen(file.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  for (std::size_t chunk = 65536; chunk > 0; chunk /= 2) {
    const std::string bytes(chunk, 'x');
    while (std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size() && std::fflush(f) == 0) {
    }
    std::clearerr(f);
  }
  std::fclose(f);
}

// On a full disk DUMMY writes no part of its entry; it tries again, and
// the entry goes in whole, once, when room comes back.
TEST(AuditFullDisk, EntryWaitsForRoomAndGoesInWhole) {
  harness::TempDir mountPoint;
  sweepertest::Tmpfs disk(mountPoint.path(), "64k");
  if (!disk.ok()) GTEST_SKIP() << disk.why();
  Drive d(disk.path());
  // 45 entries: 4050 bytes, 46 bytes short of a page.
  std::string log;
  for (int k = 1; k <= 45; ++k) log += sweepertest::auditEntry(k);
  d.write("AUDIT.ACT", log);
  fill(d.root() / "FILLER");
  Child guard(command("dummy", ""), suiteEnv(d), d.dir());
  for (int i = 0; i < 10; ++i) {
    usleep(100000);
    ASSERT_TRUE(guard.running()) << guard.err();
    ASSERT_EQ(d.read("AUDIT.ACT"), log) << "a torn entry";
  }
  fs::remove(d.root() / "FILLER");
  EXPECT_EQ(guard.wait(), 0);
  EXPECT_EQ(guard.err(), "");
  EXPECT_EQ(d.read("AUDIT.ACT"), log + dummyEntry);
}

// Read-only data files: every rewrite leaves them as they are and says so.
TEST(LeftAlone, ReadOnlyFilesStayReadOnlyAndUntouched) {
  struct Case {
    std::string program, tail, file, bytes;
  };
  const std::string u = users(30);
  std::string log;
  for (int k = 1; k <= 4100; ++k) log += sweepertest::auditEntry(k);
  const std::vector<Case> cases = {{"roster", "*4", "USER.ACT", u},
                                   {"sweeper", "*3", "USER.ACT", u},
                                   {"sweeper", "*6", "AUDIT.ACT", log},
                                   {"sweeper", "*5", "ACCOUNT.DAT", sweepertest::accountRecord("DELETED", 1)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program + " " + c.tail);
    Drive d;
    d.write(c.file, c.bytes);
    ::chmod(d.file(c.file).c_str(), 0444);
    const auto before = dataFiles(d);
    Child run(command(c.program, c.tail), suiteEnv(d), d.dir());
    EXPECT_EQ(run.wait(), 0);
    EXPECT_NE(run.err().find(c.file + " is read-only"), std::string::npos) << run.err();
    EXPECT_TRUE(dataFiles(d) == before) << "the files changed";
  }
}

// Files with the names scratch files once had belong to the user.
TEST(LeftAlone, FilesWithScratchLikeNamesAreNotTouched) {
  Drive d;
  d.write("ACCOUNT.DAT", sweepertest::accountRecord("DELETED", 1) + sweepertest::accountRecord("CASH", 2));
  d.write("ACCOUNT.SW$", "the user's own");
  d.write("USER.SW$", "the user's own too");
  Child run(command("sweeper", "*5"), suiteEnv(d), d.dir());
  EXPECT_EQ(run.wait(), 0);
  EXPECT_EQ(run.err(), "");
  EXPECT_EQ(d.read("ACCOUNT.DAT"), sweepertest::accountRecord("CASH", 2));
  EXPECT_EQ(d.read("ACCOUNT.SW$"), "the user's own");
  EXPECT_EQ(d.read("USER.SW$"), "the user's own too");
}

// Leftovers that cannot be proven to hold nothing of their own stop the
// run; the note names files that are there and says what to do.
TEST(LeftAlone, NotesNameFilesThatExist) {
  struct Case {
    std::string program, tail;
    std::map<std::string, std::string> files;
    std::vector<std::string> named;  // named in the note, and there afterwards
  };
  const std::string u = users(9), v = users(12);
  const std::vector<Case> cases = {
      {"roster", "*4", {{"USER.ACT", u}, {"USER.BAK", v}}, {"USER.ACT", "USER.BAK"}},
      {"roster", "*4", {{"USER.ACT", u}, {"USER.$$$", v}}, {"USER.ACT", "USER.$$$"}},
      {"sweeper", "*3", {{"USER.ACT", u}, {"USER.BAK", v}}, {"USER.ACT", "USER.BAK"}},
      {"sweeper", "*3", {{"USER.$$$", v}, {"USER.BAK", u}}, {"USER.$$$"}},
      {"roster", "*4", {{"USER.$$$", v}}, {"USER.$$$"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program + " " + c.tail + " with " + c.files.rbegin()->first);
    Drive d;
    for (const auto& [name, bytes] : c.files) d.write(name, bytes);
    const auto before = dataFiles(d);
    Child run(command(c.program, c.tail), suiteEnv(d), d.dir());
    EXPECT_EQ(run.wait(), 0);
    const std::string err = run.err();
    for (const std::string& name : c.named) {
      EXPECT_NE(err.find(name), std::string::npos) << err;
      EXPECT_TRUE(d.exists(name)) << name;
    }
    // A file that is not there is named only to say so.
    for (const std::string absent : {"USER.ACT", "USER.BAK", "USER.$$$"}) {
      if (d.exists(absent)) continue;
      for (std::size_t at = err.find(absent); at != std::string::npos; at = err.find(absent, at + 1)) {
        const std::string rest = err.substr(at + absent.size(), 16);
        EXPECT_TRUE(rest.starts_with(" is missing") || rest.starts_with(" does not exist") ||
                    rest.starts_with(" and run") || rest.starts_with(" when it holds"))
            << err;
      }
    }
    EXPECT_TRUE(dataFiles(d) == before) << "the files changed";
  }
}

}  // namespace
