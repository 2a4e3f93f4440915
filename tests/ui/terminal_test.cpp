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
  // A shell reports the exit status: tmux itself does not always reap a
  // program that ends under the leak checker.
  const std::string command = "env -u TARVIK_KEYS -u TARVIK_SCREEN TERM=xterm-256color LANG=C.UTF-8 TARVIK_DRIVES=C=" +
                              harness::shellQuote(dir.path().string()) + " " +
                              harness::shellQuote(harness::binary("ui_demo").string()) +
                              "; echo \"status=$?\"; sleep 30";
  ASSERT_TRUE(tmux.start("sh -c " + harness::shellQuote(command)));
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
  EXPECT_TRUE(tmux.waitFor("status=0")) << tmux.pane();
}

}  // namespace
