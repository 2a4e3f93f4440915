// Task 1 in a real terminal (tmux) on tmpfs drives: Esc stops it, and so
// does SIGTERM; either way the scratch file goes, the terminal comes back
// and what the task said stays readable.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "tests/common/tmux.h"
#include "tests/sweeper/fixture.h"
#include "tests/sweeper/tmpfs.h"

namespace {

using namespace sweepertest;
namespace fs = std::filesystem;
const auto& quoted = harness::shellQuote;

// Four tmpfs drives for one run of task 1. tmp is declared first, so it is destroyed last, after
// the mounts and C's Drive that live under it; make must return true before the other members are
// used.
struct Drives {
  harness::TempDir tmp;
  std::vector<std::unique_ptr<Tmpfs>> mounts;
  std::unique_ptr<Drive> c;
  // Letter=path pairs joined by ';', e.g. "C=<tmp>/C;D=<tmp>/D;…", passed as TARVIK_DRIVES.
  std::string map;
  // Free bytes of each mount, in the same order as mounts, read once all four are mounted.
  std::vector<long long> free;

  // C to F, 256 MiB each: long enough to fill that a key or a signal comes
  // in the middle.
  bool make(std::string& why) {
    for (char letter : std::string("CDEF")) {
      mounts.push_back(std::make_unique<Tmpfs>(tmp / std::string(1, letter), "256m"));
      // Stops at the first mount that fails; the ones already made stay in mounts and go with the
      // Drives.
      if (!mounts.back()->ok()) {
        why = mounts.back()->why();
        return false;
      }
      map += (map.empty() ? "" : ";") + std::string(1, letter) + "=" + mounts.back()->path().string();
    }
    // C's Drive is built on the first mount, which is drive C in map.
    c = std::make_unique<Drive>(mounts[0]->path());
    for (const auto& m : mounts) free.push_back(availableBytes(m->path()));
    return true;
  }
  // The shell line that runs task 1 in the pane; the program's id goes to pidFile.
  std::string command(const fs::path& pidFile) const {
    // TARVIK_KEYS and TARVIK_SCREEN are removed so the program reads and draws on the real pane.
    // It runs in the background so $! can be saved for a kill. The status line and "finished" mark
    // its end, and sleep 30 keeps the pane open to be read.
    return "cd " + quoted(c->dir().string()) + " && env -u TARVIK_KEYS -u TARVIK_SCREEN TARVIK_DRIVES=" +
           quoted(map) + " " + quoted(harness::binary("sweeper").string()) + " '*1' & echo $! > " +
           quoted(pidFile.string()) + "; wait $!; echo \"status=$?\"; echo finished; sleep 30";
  }
  bool scratchLeft() const {
    for (const auto& m : mounts)
      if (fs::exists(m->path() / "SCRUBED")) return true;
    return false;
  }
  bool spaceBack() const {
    for (std::size_t i = 0; i < mounts.size(); ++i)
      if (availableBytes(mounts[i]->path()) != free[i]) return false;
    return true;
  }
};

TEST(ScrubTerminal, EscStopsTheScrub) {
  if (!harness::haveTmux()) GTEST_SKIP() << "tmux not installed";
  Drives d;
  std::string why;
  if (!d.make(why)) GTEST_SKIP() << why;
  harness::Tmux tmux(d.tmp.path());
  ASSERT_TRUE(tmux.start("sh -c " + quoted(d.command(d.tmp / "pid"))));
  ASSERT_TRUE(tmux.waitFor("Scrubbing")) << tmux.pane();
  tmux.keys("Escape");
  ASSERT_TRUE(tmux.waitFor("finished")) << tmux.pane();
  const std::string pane = tmux.pane();
  // A run that ended on its own shows F's window and no Esc line, so the key came too late to test
  // anything.
  if (pane.find("stopped by Esc") == std::string::npos && pane.find("Scrubbing F: drive.") != std::string::npos)
    GTEST_SKIP() << "the scrub was done before the key came";
  EXPECT_NE(pane.find("SWEEPER: task 1 stopped by Esc while scrubbing "), std::string::npos) << pane;
  EXPECT_NE(pane.find("status=0"), std::string::npos) << pane;
  // The window is printed into the terminal after the line.
  EXPECT_LT(pane.find("stopped by Esc"), pane.find("0%                     50%")) << pane;
  // 0 means the program left the alternate screen on its way out.
  EXPECT_EQ(tmux.show("#{alternate_on}"), "0\n");
  EXPECT_FALSE(d.scratchLeft());
  EXPECT_TRUE(d.spaceBack());
}

TEST(ScrubTerminal, SigtermDeletesTheScratchFileAndGivesTheTerminalBack) {
  if (!harness::haveTmux()) GTEST_SKIP() << "tmux not installed";
  Drives d;
  std::string why;
  if (!d.make(why)) GTEST_SKIP() << why;
  harness::Tmux tmux(d.tmp.path());
  const fs::path pidFile = d.tmp / "pid";
  ASSERT_TRUE(tmux.start("sh -c " + quoted(d.command(pidFile))));
  bool sent = false, ended = false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  for (int i = 0; !sent && !ended && std::chrono::steady_clock::now() < deadline; ++i) {
    for (const auto& m : d.mounts) {
      std::error_code ec;
      // Sends only once some drive's scratch file is past 1 MB and the pid file exists, so the
      // signal lands in the middle of a fill.
      if (fs::file_size(m->path() / "SCRUBED", ec) > 1'000'000 && !ec && fs::exists(pidFile)) {
        sent = harness::shell("kill -TERM $(cat " + quoted(pidFile.string()) + ")");
        break;
      }
    }
    // The pane is read only every 50th pass, which is enough to notice a run that ended before any
    // signal was sent.
    if (i % 50 == 49) ended = tmux.pane().find("finished") != std::string::npos;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  ASSERT_TRUE(tmux.waitFor("finished")) << tmux.pane();
  if (!sent) GTEST_SKIP() << "the scrub was done before it could be stopped";
  const std::string pane = tmux.pane();
  // 143 is 128 + 15, the shell's status for a child ended by SIGTERM.
  EXPECT_NE(pane.find("status=143"), std::string::npos) << pane;
  EXPECT_NE(pane.find("Scrubbing "), std::string::npos) << pane;
  EXPECT_EQ(tmux.show("#{alternate_on}"), "0\n");
  EXPECT_FALSE(d.scratchLeft());
  EXPECT_TRUE(d.spaceBack());
}

}  // namespace
