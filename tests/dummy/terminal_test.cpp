// DUMMY in a real terminal (tmux): the warning shows, a key ends it and the
// terminal comes back as it was.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "tests/common/harness.h"
#include "tests/common/tmux.h"

namespace {

using harness::fs::path;

using harness::capture;
using harness::haveTmux;
using harness::shell;
using harness::Tmux;
// Every path and value placed into the sh -c script below goes through this quoting, so spaces or
// shell characters in the temporary paths stay literal.
const auto& quoted = harness::shellQuote;

TEST(DummyTerminal, WarningEndsWithAKeyAndTheTerminalIsRestored) {
  if (!haveTmux()) GTEST_SKIP() << "tmux not installed";
  harness::TempDir tmp;
  const path c = tmp / "c";
  harness::fs::create_directories(c / "TARVIK");
  // The stty -g settings saved before and after DUMMY runs are compared at the end to show the
  // terminal modes came back unchanged.
  const path before = tmp / "stty.before", after = tmp / "stty.after";
  const path go = tmp / "go", output = tmp / "output";
  // The shell waits for `go` so that the pane's output is recorded from the start.
  const std::string run = "while [ ! -e " + quoted(go.string()) + " ]; do sleep 0.05; done; cd " +
                          quoted(c.string()) + " && stty -g > " + quoted(before.string()) +
                          "; env -u TARVIK_KEYS -u TARVIK_SCREEN TARVIK_DRIVES=" +
                          quoted("C=" + c.string()) + " DOSPATH=" + quoted("C:\\TARVIK") +
                          " COMSPEC=" + quoted("C:\\DUMMY.COM") + " " +
                          quoted(harness::binary("dummy").string()) + "; echo \"status=$?\"; stty -g > " +
                          quoted(after.string()) + "; echo finished; sleep 30";
  // The script ends with sleep 30, so the pane stays open and can still be read after DUMMY and
  // the echoes are done.
  Tmux tmux(tmp.path());
  ASSERT_TRUE(tmux.start("sh -c " + quoted(run)));
  // pipe-pane -o copies every byte the pane receives into output, including bells that never show
  // on screen.
  ASSERT_TRUE(shell(tmux.base() + " pipe-pane -o -t 0 " + quoted("cat >> " + quoted(output.string()))));
  // Creating go releases the shell's wait loop only once the pipe is attached, so nothing DUMMY
  // prints is missed.
  harness::writeFile(go, "");
  ASSERT_TRUE(tmux.waitFor("Press any key to continue")) << tmux.pane();

  // Rows and columns as the terminal shows them.
  const std::vector<std::string> lines = harness::lines(tmux.pane());
  // Rows 5, 9 and 24, counted from zero, must exist for the warning screen to be checked.
  ASSERT_GE(lines.size(), 25u);
  EXPECT_EQ(lines[5], std::string(23, ' ') + "   WARNING  WARNING  WARNING");
  EXPECT_EQ(lines[9], std::string(23, ' ') + "This is a Tarvik protected area!");
  EXPECT_EQ(lines[24], std::string(27, ' ') + "Press any key to continue");

  tmux.keys("x");
  ASSERT_TRUE(tmux.waitFor("finished")) << tmux.pane();
  const std::string end = tmux.pane();
  // The shell echoes status=$? right after DUMMY exits, so this shows DUMMY returned 0.
  EXPECT_NE(end.find("status=0"), std::string::npos) << end;
  EXPECT_EQ(end.find("WARNING"), std::string::npos) << end;
  // tmux reports 0 once the pane has left the alternate screen.
  EXPECT_EQ(capture(tmux.base() + " display-message -p -t 0 '#{alternate_on}'"), "0\n");
  EXPECT_EQ(harness::readFile(after), harness::readFile(before));
  // The TARVIK directory starts empty, so exactly one 90-byte audit entry means one entry was
  // written.
  EXPECT_EQ(harness::readFile(c / "TARVIK" / "AUDIT.ACT").size(), 90u);
  std::string sent;
  // Waits up to 100 × 20 ms = 2 s, because the copy written through cat can arrive later than the
  // pane shows it.
  for (int i = 0; i < 100 && (sent = harness::readFile(output)).find("finished") == std::string::npos; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(std::count(sent.begin(), sent.end(), '\a'), 3) << "bells sent to the terminal";
}

}  // namespace
