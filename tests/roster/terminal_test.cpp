// ROSTER in a real terminal (tmux): a user typed in, BLOCK given the
// terminal while it runs, the record found in USER.ACT.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "tests/common/tmux.h"
#include "tests/roster/fixture.h"

namespace {

using harness::shellQuote;

// The run goes through sh -c inside tmux. After roster ends, the shell prints its status and
// "finished", then sleeps so the pane can still be read.
TEST(RosterTerminal, AddsATypedUserAndHandsTheTerminalToBlock) {
  if (!harness::haveTmux()) GTEST_SKIP() << "tmux not installed";
  rostertest::Drive d;
  // BLOCK asks on the terminal itself: it only gets the answer if ROSTER
  // has given the terminal up.
  d.write("BLOCK", "#!/bin/sh\nprintf 'BLOCK got %s %s. Answer: ' \"$1\" \"$2\"\nread answer\n"
                   "echo \"$answer\" > BLOCK.OUT\n");
  ::chmod(d.file("BLOCK").c_str(), 0755);
  harness::TempDir tmp;
  // Removing TARVIK_KEYS and TARVIK_SCREEN makes the keys come from the real terminal and leaves
  // the screen uncaptured. The fixed date makes the stored dates known in advance.
  const std::string run = "cd " + shellQuote(d.dir().string()) + " && env -u TARVIK_KEYS -u TARVIK_SCREEN " +
                          "TARVIK_DRIVES=" + shellQuote("C=" + d.root().string()) +
                          " TARVIK_DATE=05-24-1994 TERM=xterm-256color LANG=C.UTF-8 " +
                          shellQuote(harness::binary("roster").string()) +
                          " '*1'; echo \"status=$?\"; echo finished; sleep 30";
  harness::Tmux tmux(tmp.path());
  ASSERT_TRUE(tmux.start("sh -c " + shellQuote(run)));
  ASSERT_TRUE(tmux.waitFor("User Information Entry Screen")) << tmux.pane();
  // tmux key names: the name, Tab to the department, Space to tick the own-password box (stored as
  // Y), then the password, and Enter to save.
  tmux.keys("'smith john' Tab sales Tab Space Tab abc Enter");
  // BLOCK receives 4 and the new record's number, 1.
  ASSERT_TRUE(tmux.waitFor("BLOCK got 4 1. Answer:")) << tmux.pane();
  tmux.keys("yes Enter");
  ASSERT_TRUE(tmux.waitFor("finished")) << tmux.pane();
  EXPECT_NE(tmux.pane().find("status=0"), std::string::npos) << tmux.pane();
  EXPECT_EQ(d.read("BLOCK.OUT"), "yes\n");
  const std::string file = d.read("USER.ACT");
  // One record of 1089 bytes. The name and department are padded to 25 and 10, and the password is
  // upper-cased before scrambling. The change date and the date the user joined both take the
  // run's date, and the number sits left-justified at 1085.
  ASSERT_EQ(file.size(), 1089u);
  EXPECT_EQ(file.substr(0, 36), harness::pad("SMITH JOHN", 25) + harness::pad("sales", 10) + "Y");
  EXPECT_EQ(file.substr(36, 8), rostertest::scrambled("ABC"));
  EXPECT_EQ(file.substr(44, 16), "05-24-9405-24-94");
  EXPECT_EQ(file.substr(1085), "1   ");
}

// A compaction between the list and the save moves the user; the edit goes
// to the user's new place, not to whoever now holds the old one.
TEST(RosterTerminal, EditSurvivesACompactionWhileTheScreenIsOpen) {
  if (!harness::haveTmux()) GTEST_SKIP() << "tmux not installed";
  rostertest::Drive d;
  d.write("USER.ACT", rostertest::userRecord("ANN", 1) + rostertest::deletedRecord(2) +
                          rostertest::userRecord("BOB", 3) + rostertest::userRecord("CY", 4));
  harness::TempDir tmp;
  const std::string run = "cd " + shellQuote(d.dir().string()) + " && env -u TARVIK_KEYS -u TARVIK_SCREEN " +
                          "TARVIK_DRIVES=" + shellQuote("C=" + d.root().string()) +
                          " TARVIK_DATE=12-12-2026 TERM=xterm-256color LANG=C.UTF-8 " +
                          shellQuote(harness::binary("roster").string()) +
                          " '*2'; echo \"status=$?\"; echo finished; sleep 30";
  harness::Tmux tmux(tmp.path());
  ASSERT_TRUE(tmux.start("sh -c " + shellQuote(run)));
  ASSERT_TRUE(tmux.waitFor("Select user")) << tmux.pane();
  // Record 2 is deleted, so Down reaches the second listed user, BOB at record 3.
  tmux.keys("Down Enter");
  ASSERT_TRUE(tmux.waitFor("User Information Entry Screen")) << tmux.pane();
  // This separate run compacts the file while the first run still shows BOB's entry screen. After
  // it, BOB is record 2.
  const auto pack = d.roster({"*4"});
  ASSERT_EQ(pack.status, 0) << pack.err;
  ASSERT_EQ(d.read("USER.ACT").size(), 3u * 1089) << "compacted meanwhile";
  // Tab moves to the department field; Enter saves.
  tmux.keys("Tab staff Enter");
  ASSERT_TRUE(tmux.waitFor("finished")) << tmux.pane();
  const std::string file = d.read("USER.ACT");
  ASSERT_EQ(file.size(), 3u * 1089);
  EXPECT_EQ(file.substr(0, 1089), rostertest::userRecord("ANN", 1));
  // Saved in its new place, under its new number.
  std::string bob = rostertest::userRecord("BOB", 3);
  // The department is changed, the change date is set to the run's date, and the stored number
  // becomes 2.
  bob.replace(25, 10, harness::pad("staff", 10));
  bob.replace(44, 8, "12-12-26");
  bob.replace(1085, 4, "2   ");
  EXPECT_EQ(file.substr(1089, 1089), bob);
  // CY is unchanged, so the edit did not land at BOB's old position.
  EXPECT_EQ(file.substr(2 * 1089), rostertest::userRecord("CY", 4));
}

// Another operator deletes the user while the edit screen is open: the edit
// is not saved over the deletion, and the operator is told.
TEST(RosterTerminal, EditOfAUserDeletedMeanwhileSavesNothing) {
  if (!harness::haveTmux()) GTEST_SKIP() << "tmux not installed";
  rostertest::Drive d;
  const std::string before = rostertest::userRecord("ANN", 1) + rostertest::userRecord("BOB", 2);
  d.write("USER.ACT", before);
  harness::TempDir tmp;
  const std::string run = "cd " + shellQuote(d.dir().string()) + " && env -u TARVIK_KEYS -u TARVIK_SCREEN " +
                          "TARVIK_DRIVES=" + shellQuote("C=" + d.root().string()) +
                          " TARVIK_DATE=12-12-2026 TERM=xterm-256color LANG=C.UTF-8 " +
                          shellQuote(harness::binary("roster").string()) + " '*2' 2>" +
                          shellQuote((tmp / "err").string()) + "; echo \"status=$?\"; echo finished; sleep 30";
  harness::Tmux tmux(tmp.path());
  ASSERT_TRUE(tmux.start("sh -c " + shellQuote(run)));
  ASSERT_TRUE(tmux.waitFor("Select user")) << tmux.pane();
  tmux.keys("Down Enter");
  ASSERT_TRUE(tmux.waitFor("User Information Entry Screen")) << tmux.pane();
  // A headless run that selects the second user, passes the entry screen with Enter, and answers
  // y.
  auto o = d.options({"*3"});
  o.keys = "{Down}{Enter}{Enter}y";
  const auto del = harness::runProgram("roster", o);
  ASSERT_EQ(del.status, 0) << del.err;
  // BOB's record is replaced in place by the deleted form.
  const std::string deleted = rostertest::userRecord("ANN", 1) + rostertest::deletedRecord(2);
  ASSERT_EQ(d.read("USER.ACT"), deleted);
  tmux.keys("Tab staff Enter");
  ASSERT_TRUE(tmux.waitFor("nothing was saved")) << tmux.pane();
  // Any key dismisses the notice, and the run then ends normally.
  tmux.keys("x");
  ASSERT_TRUE(tmux.waitFor("finished")) << tmux.pane();
  EXPECT_NE(tmux.pane().find("status=0"), std::string::npos) << tmux.pane();
  EXPECT_EQ(d.read("USER.ACT"), deleted);
  EXPECT_NE(harness::readFile(tmp / "err").find("changed or removed"), std::string::npos);
}

}  // namespace
