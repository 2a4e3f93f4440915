// The menu driven with keys: it starts the programs on real files, each
// with its own keys (TARVIK_KEYS_n), hands them its screen and comes back.
#include <gtest/gtest.h>

#include "tests/tarvik/fixture.h"

namespace {

using tarviktest::Drive;
using tarviktest::auditRecord;
using tarviktest::contains;
using tarviktest::deletedRecord;
using tarviktest::userRecord;
namespace fs = std::filesystem;

const std::string title = "  Tarvik V4.0 Utilities";

TEST(TarvikMenu, StartsRosterAndSweeperAndComesBack) {
  Drive d;
  d.init();
  const std::string ann = userRecord("ANN", "SALES", "N", "03-01-94", "12", 1);
  const std::string bob = userRecord("BOB", "SALES", "N", "03-01-94", "12", 3);
  d.write("USER.ACT", ann + deletedRecord(2) + bob);
  std::string audit;
  for (int i = 1; i <= 4003; ++i) audit += auditRecord("ENTRY " + std::to_string(i), "09:30", "03-01-94");
  d.write("AUDIT.ACT", audit);

  auto opts = d.options({});
  opts.screenFile = d.scratch("screen");
  // Compact the user file (4th entry), then trim the audit log (3rd from the end).
  opts.keys = "{Snap}{Down}{Down}{Down}{Enter}{Snap}{End}{Up}{Up}{Enter}{Snap}{Esc}";
  const auto run = harness::runProgram("tarvik", opts);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(d.read("USER.ACT"), ann + bob);
  EXPECT_EQ(d.read("AUDIT.ACT"), audit.substr(2 * 90));

  for (int snap = 1; snap <= 3; ++snap) {
    const auto s = harness::readScreen(d.scratch("screen." + std::to_string(snap)));
    ASSERT_TRUE(s) << snap;
    EXPECT_EQ(s->rowText(1), title) << snap;
    EXPECT_TRUE(contains(s->row(9), "Compact the user file       roster *4")) << snap;
  }
  // Leaving clears the screen.
  ASSERT_TRUE(run.screen);
  EXPECT_EQ(run.screen->rowText(1), "");
  // Each program was started in a headless run of its own.
  EXPECT_TRUE(fs::exists(d.scratch("screen-1")));
  EXPECT_TRUE(fs::exists(d.scratch("screen-2")));
}

TEST(TarvikMenu, ShellGuardLogsToTheSuiteAndTheMenuShowsWhatAProgramSaid) {
  Drive d;
  d.init();
  auto opts = d.options({});
  opts.screenFile = d.scratch("screen");
  // DUMMY (second to last) gets a key of its own; then compact a missing
  // USER.ACT, whose note the menu shows until a key comes.
  opts.keys = "{End}{Up}{Enter}{Down}{Down}{Down}{Enter}{Snap}x{Esc}";
  opts.env["TARVIK_KEYS_1"] = "{Snap}x";
  const auto run = harness::runProgram("tarvik", opts);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(d.read("AUDIT.ACT").size(), 90u);
  const auto warning = harness::readScreen(d.scratch("screen-1.1"));
  ASSERT_TRUE(warning);
  EXPECT_TRUE(contains(warning->row(10), "This is a Tarvik protected area!"));
  EXPECT_TRUE(contains(run.err, "USER.ACT")) << run.err;
  const auto note = harness::readScreen(d.scratch("screen.1"));
  ASSERT_TRUE(note);
  EXPECT_TRUE(contains(note->row(12), "USER.ACT")) << note->row(12);
}

TEST(TarvikMenu, TwoClicksOnAnEntryStartIt) {
  Drive d;
  d.init();
  const std::string ann = userRecord("ANN", "SALES", "N", "03-01-94", "12", 1);
  d.write("USER.ACT", ann + deletedRecord(2));
  auto opts = d.options({});
  // Row 9 is the fourth entry: the first click highlights it, the second starts it.
  opts.keys = "{Click 9,30}{Click 9,30}{Esc}";
  const auto run = harness::runProgram("tarvik", opts);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(d.read("USER.ACT"), ann);
}

TEST(TarvikMenu, HelpShowsTheTopicOfAnEntry) {
  Drive d;
  d.init();
  auto opts = d.options({});
  opts.screenFile = d.scratch("screen");
  opts.keys = "{End}{Enter}{Down}{Down}{Down}{Enter}{Snap}{Esc}{Esc}{Snap}{Esc}";
  const auto run = harness::runProgram("tarvik", opts);
  EXPECT_EQ(run.status, 0) << run.err;
  const auto help = harness::readScreen(d.scratch("screen.1"));
  ASSERT_TRUE(help);
  EXPECT_TRUE(contains(help->row(4), "Tarvik Help")) << help->row(4);
  EXPECT_TRUE(contains(help->row(5), "Compact the user file (roster *4)")) << help->row(5);
  const auto back = harness::readScreen(d.scratch("screen.2"));
  ASSERT_TRUE(back);
  EXPECT_TRUE(contains(back->row(5), "Tarvik Menu")) << back->row(5);
  EXPECT_TRUE(contains(back->row(18), "Help on these entries")) << "the menu again, not the list of topics";
}

TEST(TarvikMenu, InitialisesDriveCOnFirstUse) {
  Drive d;
  auto opts = d.options({});
  opts.keys = "{Esc}";
  const auto run = harness::runProgram("tarvik", opts);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(contains(run.out, "There is no C:\\TARVIK yet")) << run.out;
  EXPECT_EQ(d.read("WORDS.DAT").size(), 4000u);

  // Another drive is never set up unasked.
  harness::TempDir other;
  opts.env["TARVIK_DRIVES"] = "D=" + other.path().string();
  const auto refused = harness::runProgram("tarvik", opts);
  EXPECT_EQ(refused.status, 1);
  EXPECT_TRUE(contains(refused.err, "there is no D:\\TARVIK")) << refused.err;
  EXPECT_FALSE(fs::exists(other / "TARVIK"));
}

// ROSTER's due list pops up over the menu's screen, which it found in video
// memory. Skipped while this build's ROSTER has no due list.
TEST(TarvikMenu, DueListOverMenu) {
  Drive d;
  d.init();
  d.write("USER.ACT", userRecord("ANN", "SALES", "N", "03-01-94", "12", 1));
  auto opts = d.options({});
  opts.screenFile = d.scratch("screen");
  opts.env["TARVIK_DATE"] = "06-01-1994";
  opts.keys = "{Down}{Down}{Down}{Down}{Enter}{Esc}";
  opts.env["TARVIK_KEYS_1"] = "{Snap}{Enter}";
  const auto run = harness::runProgram("tarvik", opts);
  if (contains(run.err, "is not available")) GTEST_SKIP() << run.err;
  EXPECT_EQ(run.status, 0) << run.err;
  const auto s = harness::readScreen(d.scratch("screen-1.1"));
  ASSERT_TRUE(s);
  EXPECT_EQ(s->rowText(1), title);
  EXPECT_EQ(s->row(6).substr(24, 31), "User password requiring change.");
  EXPECT_TRUE(contains(s->row(12), "ANN")) << s->row(12);
  EXPECT_TRUE(contains(s->row(25), "ENTER to start")) << "the menu's help bar stays";
  // Left of the pop-up, the menu's list.
  EXPECT_TRUE(contains(s->row(9).substr(0, 20), "\xB0")) << s->row(9);
}

}  // namespace
