// The demonstration program in a real terminal (tmux): the pick list scrolls
// with the arrow keys and Enter hands back the line.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "tests/common/harness.h"
#include "tests/common/tmux.h"

namespace {


TEST(UiDemoInTerminal, ListScrollsAndEnterReturnsTheLine) {
  if (!harness::haveTmux()) GTEST_SKIP() << "tmux is not installed";
  harness::TempDir dir;
  harness::Tmux tmux(dir.path());
  const std::string command = "env -u TARVIK_KEYS -u TARVIK_SCREEN TERM=xterm-256color LANG=C.UTF-8 TARVIK_DRIVES=C=" +
                              dir.path().string() + " " + harness::binary("ui_demo").string();
  ASSERT_TRUE(tmux.start(command));
  tmux.command("set-option -t 0 remain-on-exit on");
  ASSERT_TRUE(tmux.waitFor("Line 10")) << tmux.pane();
  EXPECT_EQ(tmux.pane().find("Line 11"), std::string::npos);

  // Ten lines show; the eleventh Down scrolls the list by one.
  for (int i = 0; i < 11; ++i) tmux.keys("Down");
  ASSERT_TRUE(tmux.waitFor("Line 12")) << tmux.pane();
  EXPECT_EQ(tmux.pane().find("Line 02"), std::string::npos);
  tmux.keys("Up Enter");
  ASSERT_TRUE(tmux.waitFor("Chosen: [Line 11   ]")) << tmux.pane();
  // The list has put back what it covered.
  EXPECT_EQ(tmux.pane().find("Line 05"), std::string::npos);

  tmux.keys("x");
  // The pane may read as dead (its terminal closed) a moment before tmux
  // has the exit status.
  std::string end;
  for (int i = 0; i < 200 && end != "1:0\n"; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    end = tmux.show("#{pane_dead}:#{pane_dead_status}");
  }
  EXPECT_EQ(end, "1:0\n");
}

}  // namespace
