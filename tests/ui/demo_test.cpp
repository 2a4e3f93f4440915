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

// The demonstration dialog, every kind of control driven from the script;
// rows 19 to 24 show what came back.
TEST(UiDemoHeadless, DialogWithEveryControl) {
  const struct {
    const char* keys;
    const char* rows[5];  // rows 19 to 22 and 24
  } cases[] = {
      {"jones{Tab}ab1c{Tab}{End}7{Tab}+a-{Tab}two words{Tab}\u00e9e {Tab} {Tab}{Tab}{Up}{Tab}{Enter}123{Enter}x",
       {"Result 0", "Name[JONES] Letters[abc] Digits[427]", "Signs[+-] Words[two words] High[\x82]",
        "Mail -1 Copy -1 Priority 1", "Date[12/30/00] Raw[123000] Exit 13"}},
      {"{Click 18,36}{Esc}x",
       {"Result -1", "Name[Smith] Letters[] Digits[42]", "Signs[] Words[] High[]", "Mail 0 Copy -1 Priority 2",
        "Date[00/00/00] Raw[000000] Exit 27"}},
      {"{Click 8,46}{Click 13,47}{Click 18,55}31129{Enter}x",
       {"Result 2", "Name[Smith] Letters[] Digits[42]", "Signs[] Words[] High[]", "Mail 0 Copy 0 Priority 3",
        "Date[31/12/90] Raw[311290] Exit 13"}},
      {"zz{Esc}{Enter}x",
       {"Result -1", "Name[ZZ] Letters[] Digits[42]", "Signs[] Words[] High[]", "Mail 0 Copy -1 Priority 2",
        "Date[00/00/00] Raw[000000] Exit 13"}},
      // Enter in a field keeps the result the program preset.
      {"{Tab}{Tab}{Enter}{Enter}x",
       {"Result 5", "Name[Smith] Letters[] Digits[42]", "Signs[] Words[] High[]", "Mail 0 Copy -1 Priority 2",
        "Date[00/00/00] Raw[000000] Exit 13"}},
  };
  harness::TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    harness::RunOptions o;
    o.args = {"dialog"};
    o.keys = c.keys;
    o.env["TARVIK_DRIVES"] = "C=" + dir.path().string();
    const harness::Run run = harness::runProgram("ui_demo", o);
    EXPECT_EQ(run.status, 0) << run.err;
    ASSERT_TRUE(run.screen);
    const int rows[] = {19, 20, 21, 22, 24};
    for (int i = 0; i < 5; ++i) {
      const std::string want = c.rows[i];
      EXPECT_EQ(run.screen->row(rows[i]).substr(1, want.size() + 1), want + "\xB1") << rows[i];
    }
  }
  // Keys that run out inside the dialog end the run with status 3.
  harness::RunOptions o;
  o.args = {"dialog"};
  o.keys = "{Tab}";
  o.env["TARVIK_DRIVES"] = "C=" + dir.path().string();
  EXPECT_EQ(harness::runProgram("ui_demo", o).status, 3);
}

}  // namespace
