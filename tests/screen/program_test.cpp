// The demo program run headless: key scripts, screen and snap files, and
// the exit statuses of the PC layer.
#include <gtest/gtest.h>

#include "tests/common/harness.h"

namespace {

using harness::RunOptions;

TEST(Headless, ScriptDrivesTheProgramAndTheScreensAreSaved) {
  harness::TempDir tmp;
  RunOptions o;
  // Esc ends the demo, so the 'b' and the last {Snap} after it are never reached. The {Snap} after
  // 'a' gives screen.1, and the end of the run gives screen.2.
  o.keys = "a{Snap}{Click 5,12}{F1}{Esc}{Snap}b{Snap}";
  o.screenFile = tmp / "screen";
  const auto run = harness::runProgram("screen_demo", o);
  EXPECT_EQ(run.status, 0) << run.err;
  ASSERT_TRUE(run.screen);
  // Row 10 shows the last key echoed, Esc as 27,1.
  EXPECT_EQ(run.screen->rowText(10), "  Key 27,1");
  // The box's top-left corner sits at row 2, column 3, in white on blue.
  EXPECT_EQ(run.screen->ch(2, 3), 0xC9);
  EXPECT_EQ(run.screen->attr(2, 3), 0x1F);
  const auto snap = harness::readScreen(tmp / "screen.1");
  ASSERT_TRUE(snap);
  EXPECT_EQ(snap->rowText(10), "  Key 97,30");
  const auto last = harness::readScreen(tmp / "screen.2");  // taken as the program ended
  ASSERT_TRUE(last);
  EXPECT_EQ(last->rowText(10), "  Key 27,1");
  EXPECT_FALSE(harness::fs::exists(tmp / "screen.3"));
}

TEST(Headless, UsedUpScriptEndsWithStatus3AndKeepsTheScreen) {
  RunOptions o;
  o.keys = "x";
  const auto run = harness::runProgram("screen_demo", o);
  // 'x' is echoed, then the next GETKEY finds the script used up. The run ends with status 3 but
  // still writes the screen showing 120,45.
  EXPECT_EQ(run.status, 3);
  EXPECT_NE(run.err.find("key script"), std::string::npos) << run.err;
  ASSERT_TRUE(run.screen);
  EXPECT_EQ(run.screen->rowText(10), "  Key 120,45");
}

TEST(Headless, MalformedSettingsEndWithStatus2) {
  const struct {
    std::string name, value, keys;
  } cases[] = {{"TARVIK_ADAPTER", "hercules", ""},
               {"TARVIK_DATE", "2024-01-01", ""},
               {"TARVIK_TIME", "25:00:00", ""},
               {"", "", "{Nonsense}"},
               {"", "", "{Idle 1000000000}"}};
  // Each bad setting or script ends the run with status 2. The message names the offending
  // variable, or TARVIK_KEYS when the script is at fault.
  for (const auto& c : cases) {
    RunOptions o;
    o.keys = c.keys;
    if (!c.name.empty()) o.env[c.name] = c.value;
    const auto run = harness::runProgram("screen_demo", o);
    EXPECT_EQ(run.status, 2) << c.name << c.keys;
    EXPECT_NE(run.err.find(c.name.empty() ? "TARVIK_KEYS" : c.name), std::string::npos) << run.err;
    EXPECT_FALSE(run.screen) << "nothing written before the run starts";
  }
}

}  // namespace
