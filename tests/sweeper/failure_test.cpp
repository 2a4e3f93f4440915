// What a task does when the files are not as a clean run leaves them: files
// left by an interrupted run, a full disk, a run killed half way.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

#include "tests/sweeper/fixture.h"
#include "tests/sweeper/tmpfs.h"

namespace {

using namespace sweepertest;

struct FileTask {
  int task;
  std::string data, temp;
};
const std::vector<FileTask> fileTasks = {
    {3, "USER.ACT", "USER.$$$"},
    {4, "EMPLOYEE.DAT", "EMPLOYEE.$$$"},
    {5, "ACCOUNT.DAT", "ACCOUNT.$$$"},
    {6, "AUDIT.ACT", "AUDIT.$$$"},
};

// Contents a task would change: deleted records, or more than 4000 entries.
std::string changeable(int task, int seed) {
  switch (task) {
    case 3: return userRecord("DELETED", "", seed) + userRecord("ANN", "SALES", seed + 1);
    case 4: return employeeRecord("DELETED", seed) + employeeRecord("SALES", seed + 1);
    case 5: return accountRecord("DELETED", seed) + accountRecord("CASH", seed + 1);
    default: {
      std::string log;
      for (int k = 1; k <= 4100 + seed; ++k) log += auditEntry(k);
      return log;
    }
  }
}

TEST(SweeperStale, TemporaryFileBesideTheDataFileStopsTheTask) {
  for (const auto& t : fileTasks) {
    SCOPED_TRACE(t.task);
    Drive d;
    d.write(t.data, changeable(t.task, 1));
    d.write(t.temp, changeable(t.task, 20));
    d.write("USER.ACT", d.exists("USER.ACT") ? d.read("USER.ACT") : userRecord("BOB", "NEW", 9));
    const auto before = d.snapshot();
    const harness::Run run = d.task(t.task);
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.err.find(t.temp), std::string::npos) << run.err;
    EXPECT_EQ(d.snapshot(), before);
  }
}

TEST(SweeperStale, OnlyTheTemporaryFileIsRecovered) {
  for (const auto& t : fileTasks) {
    SCOPED_TRACE(t.task);
    Drive d;
    const std::string old = changeable(t.task, 1);
    d.write(t.temp, old);
    // A file of the user's that happens to have a name like a scratch
    // file's is none of the task's business.
    const std::string users = t.data.substr(0, t.data.find('.')) + ".SW$";
    d.write(users, "the user's own");
    const harness::Run run = d.task(t.task);
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.err.find("restored from " + t.temp), std::string::npos) << run.err;
    EXPECT_FALSE(d.exists(t.temp));
    EXPECT_EQ(d.read(users), "the user's own");
    switch (t.task) {
      case 3: EXPECT_EQ(d.read(t.data), userRecord("ANN", "SALES", 2)); break;
      case 4: EXPECT_EQ(d.read(t.data), employeeRecord("SALES", 2)); break;
      case 5: EXPECT_EQ(d.read(t.data), accountRecord("CASH", 2)); break;
      case 6: EXPECT_EQ(d.read(t.data), old.substr(old.size() - 4001 * auditLen)); break;
    }
  }
}

TEST(SweeperStale, MailTemporaryFilesAreNeverDeleted) {
  const std::string ndx = indexEntry("A", 'X', "1") + indexEntry("B", ' ', "2");
  const std::string dat = mailText(1) + mailText(2);
  struct Case {
    std::vector<std::string> present;  // of MAIL.NDX, MAIL.DAT, MAIL.$$$, MAIL.OLD
    bool says;
  };
  const std::vector<Case> cases = {
      {{"MAIL.NDX", "MAIL.DAT", "MAIL.$$$"}, true},
      {{"MAIL.NDX", "MAIL.DAT", "MAIL.OLD"}, true},
      {{"MAIL.$$$", "MAIL.OLD"}, true},
      {{"MAIL.$$$", "MAIL.DAT"}, true},
      {{"MAIL.NDX", "MAIL.OLD"}, true},
      {{"MAIL.DAT"}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.present.size());
    Drive d;
    for (const auto& name : c.present) d.write("MAIL/" + name, name.ends_with("DAT") || name.ends_with("OLD") ? dat : ndx);
    const auto before = d.snapshot();
    const harness::Run run = d.task(2);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(!run.err.empty(), c.says) << run.err;
    EXPECT_EQ(d.snapshot(), before);
  }
}

// A data file the DOS layer keeps read-only cannot be opened for the rewrite:
// the task puts it back and stops.
TEST(SweeperStale, ReadOnlyDataFileStaysAsItIs) {
  for (const auto& t : fileTasks) {
    SCOPED_TRACE(t.task);
    Drive d;
    d.write(t.data, changeable(t.task, 1));
    fs::permissions(d.file(t.data), fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    const auto before = d.snapshot();
    const harness::Run run = d.task(t.task);
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.err.find(t.data), std::string::npos) << run.err;
    EXPECT_EQ(d.snapshot(), before);
  }
}

// On a disk too small for the new file, every task leaves the data complete
// under its usual name and no other file behind.
TEST(SweeperDiskFull, DataStaysComplete) {
  struct Case {
    int task;
    std::map<std::string, std::string> files;
    bool fromTemp;  // the data waits under its temporary name
  };
  std::string users, employees, accounts, log, ndx, dat;
  for (int k = 1; k <= 400; ++k) users += userRecord("USER " + std::to_string(k), "SALES", k);
  for (int k = 1; k <= 9000; ++k) employees += employeeRecord("SALES", k);
  for (int k = 1; k <= 9000; ++k) accounts += accountRecord("CASH", k);
  for (int k = 1; k <= 5000; ++k) log += auditEntry(k);
  for (int k = 1; k <= 330; ++k) ndx += indexEntry("E" + std::to_string(k), ' ', std::to_string(k));
  for (int k = 1; k <= 330; ++k) dat += mailText(k);
  const std::vector<Case> cases = {
      {3, {{"USER.ACT", users}}, false},
      {3, {{"USER.$$$", users}}, true},
      {4, {{"EMPLOYEE.DAT", employees}, {"USER.ACT", userRecord("A", "STOCK", 1)}}, false},
      {5, {{"ACCOUNT.DAT", accounts}}, false},
      {5, {{"ACCOUNT.$$$", accounts}}, true},
      {6, {{"AUDIT.ACT", log}}, false},
      {2, {{"MAIL/MAIL.NDX", ndx}, {"MAIL/MAIL.DAT", dat}}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.task);
    harness::TempDir mountPoint;
    sweepertest::Tmpfs disk(mountPoint.path(), "512k");
    if (!disk.ok()) GTEST_SKIP() << disk.why();
    {
      Drive d(disk.path());
      for (const auto& [name, bytes] : c.files) d.write(name, bytes);
      const harness::Run run = d.task(c.task);
      EXPECT_EQ(run.status, 0);
      EXPECT_NE(run.err.find("full"), std::string::npos) << run.err;
      for (const auto& [name, bytes] : c.files) {
        std::string usual = name;
        if (c.fromTemp) usual.replace(usual.find(".$$$"), 4, usual.starts_with("USER") ? ".ACT" : ".DAT");
        EXPECT_EQ(d.read(usual), bytes) << usual;
      }
      std::vector<std::string> expected{"TARVIK.V4"};
      for (const auto& [name, bytes] : c.files)
        if (!name.starts_with("MAIL/")) expected.push_back(c.fromTemp ? name.substr(0, name.find('.')) + (name.starts_with("USER") ? ".ACT" : ".DAT") : name);
      std::sort(expected.begin(), expected.end());
      EXPECT_EQ(d.names(), expected);
      if (c.task == 2) {
        EXPECT_EQ(d.names("MAIL"), (std::vector<std::string>{"MAIL.DAT", "MAIL.NDX"}));
      }
    }
  }
}

// Starts sweeper, kills it after `delay` and waits for it.
void runKilled(const Drive& d, const std::string& tail, std::chrono::microseconds delay) {
  const harness::RunOptions opts = d.options({tail});
  std::vector<std::string> env = {"TARVIK_KEYS=", "TARVIK_SCREEN=" + (d.root() / "screen").string()};
  for (const auto& [k, v] : opts.env) env.push_back(k + "=" + v);
  const pid_t pid = harness::spawn(
      {.argv = {harness::binary("sweeper").string(), tail}, .env = env, .cwd = opts.cwd, .err = "/dev/null"});
  usleep(static_cast<useconds_t>(delay.count()));
  kill(pid, SIGKILL);
  harness::waitFor(pid);
}

std::chrono::microseconds timed(const std::function<void()>& f) {
  const auto start = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
}

// A compaction killed at moments spread over its run; the next run finishes
// it from what the killed one left, or (killed after the new file took its
// name, before the old one was deleted) stops with both files complete.
TEST(SweeperKill, UserCompactionRecovers) {
  std::string users, expected;
  for (int k = 1; k <= 8000; ++k) {
    const std::string r = userRecord(k % 3 ? "USER " + std::to_string(k) : "DELETED", "SALES", k);
    users += r;
    if (k % 3) expected += r;
  }
  Drive probe;
  probe.write("USER.ACT", users);
  const auto whole = timed([&] { probe.task(3); });
  ASSERT_EQ(probe.read("USER.ACT"), expected);

  constexpr int points = 14;
  for (int i = 0; i < points; ++i) {
    SCOPED_TRACE(i);
    Drive d;
    d.write("USER.ACT", users);
    runKilled(d, "*3", whole * i / (points - 2));
    // Whatever the moment, the records are complete under one of the names.
    const bool kept = (d.exists("USER.ACT") && (d.read("USER.ACT") == users || d.read("USER.ACT") == expected)) ||
                      (d.exists("USER.$$$") && d.read("USER.$$$") == users);
    EXPECT_TRUE(kept);
    const harness::Run run = d.task(3);
    EXPECT_EQ(d.read("USER.ACT"), expected);
    if (run.err.find("stopped") != std::string::npos) {
      EXPECT_EQ(d.read("USER.$$$"), users);
    } else {
      EXPECT_EQ(d.names(), (std::vector<std::string>{"TARVIK.V4", "USER.ACT"})) << run.err;
    }
  }
}

TEST(SweeperKill, MailCompactionLosesNothing) {
  std::string ndx, dat, expNdx, expDat;
  int kept = 0;
  for (int k = 1; k <= 6000; ++k) {
    const bool del = k % 4 == 0;
    ndx += indexEntry("E" + std::to_string(k), del ? 'X' : ' ', std::to_string(k));
    dat += mailText(k);
    if (!del) {
      expNdx += indexEntry("E" + std::to_string(k), ' ', std::to_string(++kept));
      expDat += mailText(k);
    }
  }
  Drive probe;
  probe.write("MAIL/MAIL.NDX", ndx);
  probe.write("MAIL/MAIL.DAT", dat);
  const auto whole = timed([&] { probe.task(2); });
  ASSERT_EQ(probe.read("MAIL/MAIL.NDX"), expNdx);
  ASSERT_EQ(probe.read("MAIL/MAIL.DAT"), expDat);

  constexpr int points = 12;
  for (int i = 0; i < points; ++i) {
    SCOPED_TRACE(i);
    Drive d;
    d.write("MAIL/MAIL.NDX", ndx);
    d.write("MAIL/MAIL.DAT", dat);
    runKilled(d, "*2", whole * i / (points - 2));
    const harness::Run run = d.task(2);
    auto has = [&](const std::string& name, const std::string& bytes) {
      return d.exists("MAIL/" + name) && d.read("MAIL/" + name) == bytes;
    };
    if (run.err.empty()) {
      EXPECT_TRUE(has("MAIL.NDX", expNdx));
      EXPECT_TRUE(has("MAIL.DAT", expDat));
      EXPECT_EQ(d.names("MAIL"), (std::vector<std::string>{"MAIL.DAT", "MAIL.NDX"}));
    } else {
      // Killed among the renames and deletes at the end: either the old mail
      // is whole under the old or the temporary names, or the new mail is
      // whole under the usual names and only an old file is left over.
      const bool oldWhole = (has("MAIL.NDX", ndx) || has("MAIL.$$$", ndx)) &&
                            (has("MAIL.DAT", dat) || has("MAIL.OLD", dat));
      const bool newWhole = has("MAIL.NDX", expNdx) && has("MAIL.DAT", expDat);
      EXPECT_TRUE(oldWhole || newWhole) << run.err;
    }
  }
}

}  // namespace
