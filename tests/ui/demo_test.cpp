// The demonstration program run headless, keys and mouse from the script.
#include <gtest/gtest.h>

#include "tests/common/harness.h"

namespace {

struct DemoCase {
  const char* keys;
  const char* shown;  // row 24 after the list has gone
  int status;
};

TEST(UiDemoHeadless, ChoosesWithKeysAndMouse) {
  const DemoCase cases[] = {
      {"{Down}{Down}{Enter}x", "Chosen: [Line 03   ]", 0},
      {"{Click 12,52}{Click 12,52}x", "Chosen: [Line 03   ]", 0},
      // Held on the down arrow for five polls: five lines down.
      {"{Press 19,61}{Idle 4}{Release}{Enter}x", "Chosen: [Line 06   ]", 0},
      {"{Down}{Esc}x", "Chosen: []", 0},
      {"{Down}{RClick 2,2}x", "Chosen: []", 0},
      {"{Down}", "", 3},
  };
  harness::TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    harness::RunOptions o;
    o.keys = c.keys;
    o.env["TARVIK_DRIVES"] = "C=" + dir.path().string();
    const harness::Run run = harness::runProgram("ui_demo", o);
    EXPECT_EQ(run.status, c.status) << run.err;
    ASSERT_TRUE(run.screen);
    if (c.status == 0) {
      EXPECT_EQ(run.screen->row(24).substr(1, std::string(c.shown).size()), c.shown);
      EXPECT_EQ(run.screen->attr(24, 2), 0x0F);
    }
  }
}

}  // namespace
