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

// The demonstration program (its arguments in tail) on drive C: = dir. A
// shell reports the exit status: tmux itself does not always reap a
// program that ends under the leak checker.
std::string demoCommand(const harness::TempDir& dir, const std::string& tail) {
  const std::string command = "env -u TARVIK_KEYS -u TARVIK_SCREEN TERM=xterm-256color LANG=C.UTF-8 TARVIK_DRIVES=C=" +
                              harness::shellQuote(dir.path().string()) + " " +
                              harness::shellQuote(harness::binary("ui_demo").string()) + tail +
                              "; echo \"status=$?\"; sleep 30";
  return "sh -c " + harness::shellQuote(command);
}

TEST(UiDemoInTerminal, ListScrollsAndEnterReturnsTheLine) {
  if (!harness::haveTmux()) GTEST_SKIP() << "tmux is not installed";
  harness::TempDir dir;
  harness::Tmux tmux(dir.path());
  ASSERT_TRUE(tmux.start(demoCommand(dir, "")));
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

namespace {

// The dialog of the demonstration program in tmux: typing, a click on a
// check box, the cursor where the field has it, the cursor shapes and the
// bell on the wire, and the values that came back.
TEST(UiDemoInTerminal, DialogTypedAndClicked) {
  if (!harness::haveTmux()) GTEST_SKIP() << "tmux is not installed";
  harness::TempDir dir;
  harness::Tmux tmux(dir.path());
  ASSERT_TRUE(tmux.start(demoCommand(dir, " dialog")));
  const std::string wire = (dir / "wire").string();
  ASSERT_TRUE(tmux.command("pipe-pane -o -t 0 " + harness::shellQuote("cat >> " + harness::shellQuote(wire))));
  ASSERT_TRUE(tmux.waitFor("Demonstration dialog")) << tmux.pane();
  auto cursorAt = [&](const std::string& where) {
    for (int i = 0; i < 200; ++i) {
      if (tmux.show("#{cursor_x},#{cursor_y}") == where + "\n") return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  };
  // The Name field has the focus, the cursor after its text.
  EXPECT_TRUE(cursorAt("24,6")) << tmux.show("#{cursor_x},#{cursor_y}");

  tmux.keys("-l jones");
  ASSERT_TRUE(tmux.waitFor("JONES")) << tmux.pane();
  EXPECT_TRUE(cursorAt("24,6")) << tmux.show("#{cursor_x},#{cursor_y}");
  // Ins shows the block cursor; the next field starts in overwrite again.
  tmux.keys("Insert");
  tmux.keys("Tab");
  EXPECT_TRUE(cursorAt("22,7")) << tmux.show("#{cursor_x},#{cursor_y}");
  tmux.keys("-l abc");
  EXPECT_TRUE(cursorAt("25,7")) << tmux.show("#{cursor_x},#{cursor_y}");

  // Clicks wait while a field is being edited: Tab leaves it first. A
  // click on the label of "Send mail" checks it and takes the focus.
  tmux.keys("Tab");
  EXPECT_TRUE(cursorAt("23,8")) << tmux.show("#{cursor_x},#{cursor_y}");
  tmux.keys("-l \"$(printf '\\033[<0;50;7M\\033[<0;50;7m')\"");
  ASSERT_TRUE(tmux.waitFor("[X] Send mail")) << tmux.pane();
  EXPECT_TRUE(cursorAt("44,6")) << tmux.show("#{cursor_x},#{cursor_y}");
  // On to the radio group, one option down.
  tmux.keys("Tab Tab Down");
  EXPECT_TRUE(cursorAt("45,12")) << tmux.show("#{cursor_x},#{cursor_y}");
  tmux.keys("Enter");

  // The date against its mask; the letter rings the bell.
  ASSERT_TRUE(tmux.waitFor("Date:")) << tmux.pane();
  EXPECT_TRUE(cursorAt("7,22")) << tmux.show("#{cursor_x},#{cursor_y}");
  tmux.keys("-l 1a23");
  EXPECT_TRUE(cursorAt("11,22")) << tmux.show("#{cursor_x},#{cursor_y}");
  tmux.keys("Enter");
  ASSERT_TRUE(tmux.waitFor("Date[12/30/00] Raw[123000] Exit 13")) << tmux.pane();
  const std::string pane = tmux.pane();
  EXPECT_NE(pane.find("Result 5"), std::string::npos) << pane;
  EXPECT_NE(pane.find("Name[JONES] Letters[abc] Digits[42]"), std::string::npos) << pane;
  EXPECT_NE(pane.find("Mail -1 Copy -1 Priority 3"), std::string::npos) << pane;
  tmux.keys("x");
  EXPECT_TRUE(tmux.waitFor("status=0")) << tmux.pane();

  const std::string sent = harness::readFile(wire);
  const std::size_t block = sent.find("\x1b[1 q");
  EXPECT_NE(sent.find("\x1b[3 q"), std::string::npos);
  EXPECT_NE(block, std::string::npos);
  EXPECT_NE(sent.find("\x1b[3 q", block), std::string::npos);  // overwrite again in the next field
  EXPECT_NE(sent.find('\a'), std::string::npos);
}

}  // namespace
