// Whole runs of task 1 on small tmpfs mounts (skipped where mounting is not
// allowed): real free space, a read-only drive, a missing one, and a run
// ended by SIGTERM in the middle of a drive.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "tests/sweeper/fixture.h"
#include "tests/sweeper/tmpfs.h"

namespace {

using namespace sweepertest;
namespace fs = std::filesystem;

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::size_t from = 0;
  while (from < text.size()) {
    const std::size_t nl = text.find('\n', from);
    out.push_back(text.substr(from, nl - from));
    from = nl == std::string::npos ? text.size() : nl + 1;
  }
  return out;
}

TEST(ScrubProgram, FillsEveryDriveAndGivesItsSpaceBack) {
  harness::TempDir tmp;
  Tmpfs c(tmp / "c", "4m"), d(tmp / "d", "8m"), e(tmp / "e", "1m", true);
  if (!c.ok()) GTEST_SKIP() << c.why();
  ASSERT_TRUE(d.ok() && e.ok());
  Drive drive(c.path());
  drive.write("AUDIT.ACT", auditEntry(1));
  const long long freeC = availableBytes(c.path()), freeD = availableBytes(d.path());
  const auto before = drive.snapshot();

  harness::RunOptions opts = drive.options({"*1"});
  opts.env["TARVIK_DRIVES"] += ";D=" + d.path().string() + ";E=" + e.path().string() + ";F=" + (tmp / "gone").string();
  const harness::Run run = harness::runProgram("sweeper", opts);

  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(lines(run.err),
            (std::vector<std::string>{
                "SWEEPER: E: not scrubbed, SCRUBED cannot be created (the disk is write-protected).",
                "SWEEPER: F: not scrubbed, SCRUBED cannot be created (the drive is not ready).",
            }));
  EXPECT_EQ(availableBytes(c.path()), freeC);
  EXPECT_EQ(availableBytes(d.path()), freeD);
  EXPECT_EQ(drive.snapshot(), before);
  EXPECT_FALSE(harness::fs::exists(d.path() / "SCRUBED"));
  ASSERT_TRUE(run.screen);
  // The last drive's window stays; its bar is empty.
  EXPECT_EQ(run.screen->rowText(3).substr(29, 19), "Scrubbing F: drive.");
  EXPECT_EQ(run.screen->rowText(4).substr(14, 50), "0%                     50%                    100%");
  EXPECT_EQ(run.screen->attr(3, 30), 0x1E);
  EXPECT_EQ(run.screen->attr(2, 13), 0x1F);
  EXPECT_EQ(run.screen->ch(5, 15), ' ');
}

pid_t spawn(const std::string& program, const harness::RunOptions& opts) {
  harness::Spawn s{.argv = {harness::binary(program).string()}, .cwd = opts.cwd, .err = "/dev/null"};
  s.argv.insert(s.argv.end(), opts.args.begin(), opts.args.end());
  std::vector<std::string> env = {"TARVIK_KEYS=" + opts.keys.value_or("")};
  for (const auto& [k, v] : opts.env) env.push_back(k + "=" + v);
  if (const char* home = getenv("HOME")) env.push_back(std::string("HOME=") + home);
  s.env = env;
  return harness::spawn(s);
}

TEST(ScrubProgram, SigtermInTheMiddleLeavesNoScratchFile) {
  harness::TempDir tmp;
  Tmpfs c(tmp / "c", "256m");
  if (!c.ok()) GTEST_SKIP() << c.why();
  Drive drive(c.path());
  const long long freeC = availableBytes(c.path());
  const harness::fs::path scratch = c.path() / "SCRUBED";
  bool caught = false;
  // The drive takes a moment to fill; should a run be done before the file
  // is seen, it is tried again.
  for (int attempt = 0; attempt < 5 && !caught; ++attempt) {
    const pid_t pid = spawn("sweeper", drive.options({"*1"}));
    ASSERT_GT(pid, 0);
    int status = 0;
    for (;;) {
      std::error_code ec;
      if (harness::fs::file_size(scratch, ec) > 1'000'000 && !ec) {
        kill(pid, SIGTERM);
        caught = true;
        break;
      }
      if (waitpid(pid, &status, WNOHANG) == pid) break;
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    if (caught) {
      ASSERT_EQ(waitpid(pid, &status, 0), pid);
      ASSERT_TRUE(WIFSIGNALED(status));
      EXPECT_EQ(WTERMSIG(status), SIGTERM);
    }
  }
  if (!caught) GTEST_SKIP() << "every run was done before it could be stopped";
  EXPECT_FALSE(harness::fs::exists(scratch));
  EXPECT_EQ(availableBytes(c.path()), freeC);
}

// An ext4 file system keeps a few blocks back for its own records, so the
// disk is full before its free space reads as nothing: that is the end of
// the drive, said nowhere, and the free space is back afterwards.
TEST(ScrubProgram, Ext4EndsQuietlyAtItsFullDisk) {
  harness::TempDir tmp;
  const fs::path image = tmp / "disk.img", mountPoint = tmp / "c";
  fs::create_directories(mountPoint);
  {
    std::ofstream out(image);
  }
  fs::resize_file(image, 16 << 20);
  // A system tool, quiet, from the usual places; -1 where there is none.
  const auto run = [&](std::vector<std::string> args) {
    try {
      return harness::runWait({.argv = args,
                               .env = std::vector<std::string>{"PATH=/usr/sbin:/sbin:/usr/bin:/bin"},
                               .out = "/dev/null",
                               .err = "/dev/null"});
    } catch (const std::runtime_error&) {
      return -1;
    }
  };
  if (run({"mkfs.ext4", "-q", "-F", image.string()}) != 0) GTEST_SKIP() << "no mkfs.ext4 here";
  if (run({"mount", "-o", "loop", image.string(), mountPoint.string()}) != 0)
    GTEST_SKIP() << "cannot mount a disk image here";
  struct Unmount {
    fs::path dir;
    ~Unmount() { ::umount2(dir.c_str(), MNT_DETACH); }
  } unmount{mountPoint};
  Drive drive(mountPoint);
  const long long free = availableBytes(mountPoint);
  const harness::Run r = drive.task(1);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(availableBytes(mountPoint), free);
  EXPECT_FALSE(fs::exists(mountPoint / "SCRUBED"));
  ASSERT_TRUE(r.screen);
  EXPECT_EQ(r.screen->ch(5, 64), 0xB1);
}

}  // namespace
