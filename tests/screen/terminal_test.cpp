// The demo program in a real terminal (tmux at 80x25): box characters, a
// colour, keys and a click round trip, and the terminal given back.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "tests/common/harness.h"
#include "tests/common/tmux.h"

namespace {

using harness::capture;
using harness::lines;
using harness::shell;
using harness::Tmux;
// Every path and command pasted into a shell line goes through this quoting.
const auto& quoted = harness::shellQuote;

// The pane runs this script: it saves the stty settings, runs the demo, prints its exit status,
// saves the stty settings again and prints "finished". The final sleep keeps the pane open so the
// test can still read it after the demo has ended.
std::string script(const harness::TempDir& tmp, const std::string& env = "") {
  const auto before = tmp / "stty.before", after = tmp / "stty.after";
  // The inner sh writes its own pid and then execs the demo, so the pid file names the demo
  // process itself. env -u keeps any TARVIK_KEYS or TARVIK_SCREEN in the test's environment from
  // reaching the demo.
  const std::string demo = "echo $$ > " + quoted((tmp / "pid").string()) +
                           "; exec env -u TARVIK_KEYS -u TARVIK_SCREEN LANG=C.UTF-8 " + env + " " +
                           quoted(harness::binary("screen_demo").string());
  return "stty -g > " + quoted(before.string()) + "; sh -c " + quoted(demo) + "; echo \"status=$?\"; stty -g > " +
         quoted(after.string()) + "; echo finished; sleep 30";
}

TEST(Terminal, DemoDrawsReadsKeysAndGivesTheTerminalBack) {
  if (!shell("tmux -V >/dev/null 2>&1")) GTEST_SKIP() << "tmux not installed";
  harness::TempDir tmp;
  Tmux tmux(tmp.path());
  ASSERT_TRUE(tmux.start("sh -c " + quoted(script(tmp, "TERM=tmux-256color"))));
  ASSERT_TRUE(tmux.waitFor("Esc ends")) << tmux.pane();
  // The tmux format alternate_on is 1 while the alternate screen is in use.
  EXPECT_EQ(tmux.show("#{alternate_on}"), "1\n");

  auto rows = lines(tmux.pane());
  ASSERT_GE(rows.size(), 8u);
  // The top border is two spaces, a corner, 20 double horizontal lines and a corner. The title row
  // below has the same 20-character inner width.
  EXPECT_EQ(rows[1], "  \u2554" + [] { std::string s; for (int i = 0; i < 20; ++i) s += "\u2550"; return s; }() + "\u2557");
  EXPECT_EQ(rows[2], "  \u2551 Screen demo        \u2551");
  // Yellow (bright) on red, and black on bright cyan: the bright background shows.
  const std::string coloured = tmux.pane(true);
  EXPECT_NE(coloured.find("\x1b[93m\x1b[41m Yellow on red"), std::string::npos) << coloured;
  EXPECT_NE(coloured.find("\x1b[30m\x1b[106m Bright background"), std::string::npos) << coloured;

  // Each waitFor makes sure the demo has reported one key before the next key is sent.
  tmux.keys("a");
  ASSERT_TRUE(tmux.waitFor("Key 97,30")) << tmux.pane();
  tmux.keys("F1");
  ASSERT_TRUE(tmux.waitFor("Key 0,59")) << tmux.pane();
  tmux.keys("Right");
  ASSERT_TRUE(tmux.waitFor("Key 0,77")) << tmux.pane();
  tmux.keys("C-c");
  ASSERT_TRUE(tmux.waitFor("Key 3,46")) << tmux.pane();
  // -l sends the text literally, so é arrives as its UTF-8 bytes (the demo runs under
  // LANG=C.UTF-8).
  tmux.keys("-l \u00e9");
  ASSERT_TRUE(tmux.waitFor("Key 130,0")) << tmux.pane();
  // A left-button press and its release, as SGR mouse sequences. printf turns each \033 into an
  // ESC byte.
  tmux.keys("-l \"$(printf '\\033[<0;12;5M\\033[<0;12;5m')\"");
  ASSERT_TRUE(tmux.waitFor("Click 5,12 left 1")) << tmux.pane();

  tmux.keys("Escape");
  // Waiting for "finished" means both the status line and the second stty snapshot have been
  // written.
  ASSERT_TRUE(tmux.waitFor("finished")) << tmux.pane();
  EXPECT_EQ(tmux.show("#{alternate_on}"), "0\n");
  // Equal stty -g output means the demo put every terminal mode back.
  EXPECT_EQ(harness::readFile(tmp / "stty.after"), harness::readFile(tmp / "stty.before"));
  // The last screen stays in the normal buffer, without the blank rows under it.
  rows = lines(tmux.pane());
  ASSERT_GE(rows.size(), 12u);
  EXPECT_EQ(rows[2], "  \u2551 Screen demo        \u2551");
  // The key report for the Escape that ended the demo.
  EXPECT_EQ(rows[9], "  Key 27,1");
  EXPECT_EQ(rows[10], "status=0");
}

TEST(Terminal, SmallTerminalShowsWhatFits) {
  if (!shell("tmux -V >/dev/null 2>&1")) GTEST_SKIP() << "tmux not installed";
  harness::TempDir tmp;
  Tmux tmux(tmp.path());
  // A 40x10 pane, smaller than the size the demo asks for.
  ASSERT_TRUE(tmux.start("sh -c " + quoted(script(tmp, "TERM=tmux-256color")), 40, 10));
  ASSERT_TRUE(tmux.waitFor("needs 80x25")) << tmux.pane();
  EXPECT_NE(tmux.pane().find("Screen demo"), std::string::npos);
  tmux.keys("b");
  tmux.keys("Escape");
  ASSERT_TRUE(tmux.waitFor("finished")) << tmux.pane();
  EXPECT_NE(tmux.pane().find("status=0"), std::string::npos);
}

TEST(Terminal, SigtermGivesTheTerminalBack) {
  if (!shell("tmux -V >/dev/null 2>&1")) GTEST_SKIP() << "tmux not installed";
  harness::TempDir tmp;
  Tmux tmux(tmp.path());
  ASSERT_TRUE(tmux.start("sh -c " + quoted(script(tmp, "TERM=tmux-256color"))));
  ASSERT_TRUE(tmux.waitFor("Esc ends")) << tmux.pane();
  // Signals the demo process directly, by the pid it kept through exec.
  ASSERT_TRUE(shell("kill -TERM \"$(cat " + quoted((tmp / "pid").string()) + ")\""));
  ASSERT_TRUE(tmux.waitFor("finished")) << tmux.pane();
  EXPECT_EQ(tmux.show("#{alternate_on}"), "0\n");
  // 143 is 128 + 15, the status a shell reports for a process ended by SIGTERM.
  EXPECT_NE(tmux.pane().find("status=143"), std::string::npos) << tmux.pane();
  // The last screen is left in the normal buffer, just as after Escape.
  EXPECT_NE(tmux.pane().find("Screen demo"), std::string::npos) << tmux.pane();
  EXPECT_EQ(harness::readFile(tmp / "stty.after"), harness::readFile(tmp / "stty.before"));
}

}  // namespace
