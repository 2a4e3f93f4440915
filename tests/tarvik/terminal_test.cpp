// The menu in a real terminal (tmux): it shows, starts a program, comes back
// and leaves the terminal as it was.
#include <gtest/gtest.h>

#include "tests/tarvik/fixture.h"

namespace {

using harness::Tmux;
using tarviktest::Drive;
using tarviktest::deletedRecord;
using tarviktest::userRecord;
// A short name for the shell quoting used when building the command line.
const auto& quoted = harness::shellQuote;

// Skipped without tmux. The shell command removes TARVIK_KEYS and TARVIK_SCREEN from tarvik's
// environment, echoes its exit status and sleeps, so the pane stays open for that status to be
// read.
TEST(TarvikTerminal, MenuStartsAProgramAndLeavesWithEsc) {
  if (!harness::haveTmux()) GTEST_SKIP() << "tmux not installed";
  Drive d;
  d.init();
  const std::string ann = userRecord("ANN", "SALES", "N", "03-01-94", "12", 1);
  d.write("USER.ACT", ann + deletedRecord(2));
  const std::string run = "env -u TARVIK_KEYS -u TARVIK_SCREEN LANG=C.UTF-8 TARVIK_DRIVES=" +
                          quoted("C=" + d.root().string()) + " " + quoted(harness::binary("tarvik").string()) +
                          "; echo \"status=$?\"; sleep 30";
  Tmux tmux(d.scratch(""));
  ASSERT_TRUE(tmux.start("sh -c " + quoted(run)));
  ASSERT_TRUE(tmux.waitFor("Tarvik V4.0 Utilities")) << tmux.pane();
  // The last entry is awaited too, so the pane is read only after the whole menu is drawn.
  ASSERT_TRUE(tmux.waitFor("Try the shell guard")) << tmux.pane();
  const std::vector<std::string> lines = harness::lines(tmux.pane());
  ASSERT_GE(lines.size(), 25u);
  // The pane lines are 0-based: index 8 is screen row 9 and index 24 is row 25.
  EXPECT_NE(lines[8].find("Compact the user file"), std::string::npos) << lines[8];
  EXPECT_NE(lines[24].find("ENTER to start"), std::string::npos);

  tmux.keys("Down Down Down Enter");
  // Polls up to 200 × 50 ms, ten seconds, until compaction leaves USER.ACT at one record's size.
  for (int i = 0; i < 200 && d.read("USER.ACT").size() != ann.size(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(d.read("USER.ACT"), ann);
  ASSERT_TRUE(tmux.waitFor("Try the shell guard")) << tmux.pane();
  tmux.keys("Escape");
  ASSERT_TRUE(tmux.waitFor("status=0")) << tmux.pane();
  // "0" means tmux reports the alternate screen is off after tarvik exits.
  EXPECT_EQ(tmux.show("#{alternate_on}"), "0\n");
}

}  // namespace
