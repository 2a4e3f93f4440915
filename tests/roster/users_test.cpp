// ROSTER's interactive operations run as a whole, headless, on real files:
// the user list, editing and deleting, the file-error exit, the due list and
// the BLOCK hand-off.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/roster/fixture.h"

namespace {

using harness::pad;
using rostertest::deletedRecord;
using rostertest::configWith;
using rostertest::Drive;
using rostertest::userRecord;

// The attributes the test configuration gives.
constexpr int barAttr = 0x70, textAttr = 0x70, windowAttr = 0x7F, screenAttr = 0x17;

// record with `text` written over its bytes from offset on.
std::string with(std::string record, std::size_t offset, const std::string& text) {
  // Overwrites exactly text.size() bytes, so the record keeps its length. For example, with(r, 44,
  // "12-12-26") changes only the change date.
  record.replace(offset, text.size(), text);
  return record;
}

// One headless drive per case, a temporary directory for screen snaps and the BLOCK log, and the
// last run.
struct Session {
  Drive drive;
  harness::TempDir tmp;
  harness::Run run;
  harness::Run go(const std::string& tail, const std::string& keys, const std::string& date = "05-24-1994") {
    auto o = drive.options({tail});
    o.keys = keys;
    // The date defaults to 24 May 1994. Setting screenFile makes each {Snap} key write screen.N
    // into tmp, which snap(n) reads back.
    o.env["TARVIK_DATE"] = date;
    o.screenFile = tmp / "screen";
    run = harness::runProgram("roster", o);
    return run;
  }
  harness::Screen snap(int n) const {
    auto s = harness::readScreen(tmp / ("screen." + std::to_string(n)));
    EXPECT_TRUE(s) << "snap " << n;
    // A missing snap is recorded as a failure, and an empty screen lets the test go on.
    return s.value_or(harness::Screen{});
  }
  // A fake BLOCK that logs its arguments one to a line, then "end".
  void fakeBlock(const std::string& name = "BLOCK", const harness::fs::path& dir = {}) {
    const auto where = (dir.empty() ? drive.dir() : dir) / name;
    // The script logs each argument on its own line, pauses 0.3 s, then logs "end". The log holds
    // "end" only if the run waited for the script to finish.
    harness::writeFile(where, "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\" >> '" + log().string() +
                                  "'; done\nsleep 0.3\necho end >> '" + log().string() + "'\n");
    ::chmod(where.c_str(), 0755);
  }
  harness::fs::path log() const { return tmp / "block.log"; }
  // "(not run)" when no log was written at all.
  std::string blockLog() const { return harness::fs::exists(log()) ? harness::readFile(log()) : "(not run)"; }
};

// Live users at records 1, 3 and 5; records 2 and 4 are deleted.
std::string fiveUsers() {
  return userRecord("ANN", 1) + deletedRecord(2) + userRecord("BOB SMITH", 3) + deletedRecord(4) +
         userRecord("CAROL", 5);
}

// The list line of an entry as SCROLWIN shows it from column 18.
std::string listLine(int number, const std::string& name, const std::string& department = "Sales") {
  char n[16];
  // The number is right-aligned in 7 places. The line is 1 + 7 + 2 + 25 + 2 + 10 + 1 = 48
  // characters, the width the tests cut from column 18.
  std::snprintf(n, sizeof n, "%7d", number);
  return " " + std::string(n) + "  " + pad(name, 25) + "  " + pad(department, 10) + " ";
}

// Only live records are listed, under their record numbers 1, 3 and 5. Names appear in mixed case
// ("BOB SMITH" shows as "Bob Smith"), and row 24 counts three.
TEST(PickUser, ListsTheUsersLeftOfFiveAndEscLeavesTheFile) {
  Session s;
  s.drive.write("USER.ACT", fiveUsers());
  s.fakeBlock();
  s.go("*2", "{Snap}{Esc}");
  EXPECT_EQ(s.run.status, 0) << s.run.err;
  const auto screen = s.snap(1);
  EXPECT_EQ(screen.rowText(1), "  Edit User");
  EXPECT_EQ(screen.attr(1, 80), barAttr);
  EXPECT_EQ(screen.attr(2, 1), barAttr);
  EXPECT_EQ(screen.rowText(24), "  Total number of records in catagory 3.");
  EXPECT_EQ(screen.row(25), "  Use the \x18 and \x19 keys to move UP and DOWN  HOME = Top and END = Last Record.   ");
  EXPECT_EQ(screen.row(4).substr(17, 48), listLine(1, "Ann"));
  EXPECT_EQ(screen.row(5).substr(17, 48), listLine(3, "Bob Smith"));
  EXPECT_EQ(screen.row(6).substr(17, 48), listLine(5, "Carol"));
  EXPECT_EQ(screen.ch(3, 17), 0xDA) << "the list's frame";
  EXPECT_EQ(screen.ch(10, 5), 0xB0) << "the background pattern";
  EXPECT_EQ(screen.attr(10, 5), screenAttr);
  EXPECT_EQ(s.drive.read("USER.ACT"), fiveUsers());
  EXPECT_EQ(s.blockLog(), "(not run)");
}

TEST(PickUser, EmptyOrAllDeletedShowsTheBarsAndNoList) {
  // Both an empty file and a file of only deleted records give a blank row 24 in the bar attribute
  // and no list in the middle.
  for (const std::string& content : {std::string(), deletedRecord(1) + deletedRecord(2)}) {
    Session s;
    s.drive.write("USER.ACT", content);
    s.go("*3", "");
    EXPECT_EQ(s.run.status, 0) << s.run.err;
    ASSERT_TRUE(s.run.screen);
    EXPECT_EQ(s.run.screen->rowText(1), "  Delete User");
    EXPECT_EQ(s.run.screen->row(24), std::string(80, ' '));
    EXPECT_EQ(s.run.screen->attr(24, 1), barAttr);
    EXPECT_EQ(s.run.screen->ch(12, 40), 0xB0) << "no list";
    EXPECT_EQ(s.drive.read("USER.ACT"), content);
  }
}

TEST(FileError, MissingOrTornUserFileWaitsForCOnly) {
  const struct {
    const char* what;
    bool present;
    std::string content;
  } cases[] = {{"missing", false, ""},
               {"torn 4th record", true, userRecord("ANN", 1) + userRecord("BOB", 2) + userRecord("CY", 3) +
                                             std::string(600, 'x')}};
  for (const auto& c : cases) {
    // *2 is dismissed with C and *3 with c, so both cases of the letter are accepted.
    for (const std::string tail : {"*2", "*3"}) {
      Session s;
      if (c.present) s.drive.write("USER.ACT", c.content);
      // x, Y and Enter are pressed first and do not dismiss the prompt; the snap is taken before
      // the C.
      s.go(tail, std::string("xY{Enter}{Snap}") + (tail == "*2" ? "C" : "c"));
      EXPECT_EQ(s.run.status, 0) << c.what << s.run.err;
      const std::string row = s.snap(1).row(13);
      EXPECT_NE(row.find(" Error in USER file. Press 'C' to continue. "), std::string::npos) << c.what << row;
      EXPECT_EQ(s.drive.exists("USER.ACT"), c.present);
      if (c.present) {
        EXPECT_EQ(s.drive.read("USER.ACT"), c.content);
      }
      // Without a C the prompt stays.
      Session t;
      if (c.present) t.drive.write("USER.ACT", c.content);
      // With no C among the keys, the prompt never closes and the run ends with status 3.
      t.go(tail, "xY{Enter}n");
      EXPECT_EQ(t.run.status, 3) << c.what;
    }
  }
}

// 12 users, or 1000: the prompt shows the last three places of the number.
std::string users(int n) {
  std::string all;
  // Record 12 is named SMITH JOHN and every other record USER i, so each name matches its number.
  for (int i = 1; i <= n; ++i) all += userRecord(i == 12 ? "SMITH JOHN" : "USER " + std::to_string(i), i);
  return all;
}

TEST(DeleteUser, PromptForRecords12And1000) {
  const struct {
    int count;
    std::string prompt;
  } cases[] = {{12, " Delete ` 12  Smith John '  Y or N "}, {1000, " Delete `000  User 1000 '  Y or N "}};
  for (const auto& c : cases) {
    Session s;
    s.drive.write("USER.ACT", users(c.count));
    // End selects the last user and Enter passes the entry screen. The prompt shows only the last
    // three places of the number, so 1000 shows as "000". n leaves the file as it was.
    s.go("*3", "{End}{Enter}{Enter}{Snap}n");
    EXPECT_EQ(s.run.status, 0) << s.run.err;
    const auto screen = s.snap(1);
    EXPECT_NE(screen.row(12).find(c.prompt), std::string::npos) << screen.row(12);
    EXPECT_EQ(s.drive.read("USER.ACT"), users(c.count));
  }
}

TEST(DeleteUser, YesWritesTheDeletedFormInPlaceNoLeavesIt) {
  for (const std::string answer : {"Y", "y", "N", "n", "{Esc}"}) {
    Session s;
    s.drive.write("USER.ACT", fiveUsers());
    s.fakeBlock();
    // Esc on the entry screen ends the run there.
    s.go("*3", answer == "{Esc}" ? "{Down}{Enter}{Esc}" : "{Down}{Enter}{Enter}x" + answer);
    EXPECT_EQ(s.run.status, 0) << s.run.err;
    const bool yes = answer == "Y" || answer == "y";
    // Y or y writes the deleted form at record 3, keeping the record count. N, n and Esc leave the
    // file, and no answer starts BLOCK.
    EXPECT_EQ(s.drive.read("USER.ACT"),
              yes ? userRecord("ANN", 1) + deletedRecord(2) + deletedRecord(3) + deletedRecord(4) + userRecord("CAROL", 5)
                  : fiveUsers())
        << answer;
    EXPECT_EQ(s.blockLog(), "(not run)");
  }
}

TEST(EditUser, SetsLastChangeAndHandsRecordTwelveToBlock) {
  Session s;
  s.drive.write("USER.ACT", users(12));
  s.fakeBlock();
  // End picks user 12, and two Enters save the record unchanged except for the change date.
  s.go("*2", "{End}{Enter}{Enter}", "12-12-2026");
  EXPECT_EQ(s.run.status, 0) << s.run.err;
  const std::string file = s.drive.read("USER.ACT");
  ASSERT_EQ(file.size(), 12u * 1089);
  EXPECT_EQ(file.substr(0, 11 * 1089), users(11));
  EXPECT_EQ(file.substr(11 * 1089), with(userRecord("SMITH JOHN", 12), 44, "12-12-26"));
  // BLOCK is given 4 and the record number, 12.
  EXPECT_EQ(s.blockLog(), "4\n12\nend\n") << "ROSTER waits for BLOCK to end";
}

TEST(BlockHandOff, FoundInAnyCaseHereElseOnThePathElseNotAnError) {
  const struct {
    const char* what;
    const char* name;
    bool onPath;
    bool runs;
  } cases[] = {{"here", "BLOCK", false, true},
               {"lower case here", "block", false, true},
               {"on the path", "block", true, true},
               {"nowhere", nullptr, false, false}};
  for (const auto& c : cases) {
    Session s;
    s.drive.write("USER.ACT", users(12));
    const auto bin = s.tmp / "bin";
    harness::fs::create_directories(bin);
    if (c.name) s.fakeBlock(c.name, c.onPath ? bin : harness::fs::path());
    auto o = s.drive.options({"*2"});
    // Home then Down picks record 2.
    o.keys = "{Home}{Down}{Enter}{Enter}";
    o.env["TARVIK_DATE"] = "12-12-2026";
    // PATH holds only the test's bin and the system directories, so no other BLOCK can be found.
    // When none exists, the save still happens and the run ends with status 0.
    o.env["PATH"] = bin.string() + ":/usr/bin:/bin";
    const auto run = harness::runProgram("roster", o);
    EXPECT_EQ(run.status, 0) << c.what << run.err;
    EXPECT_EQ(s.blockLog(), c.runs ? "4\n2\nend\n" : "(not run)") << c.what;
    EXPECT_EQ(s.drive.read("USER.ACT").substr(1089 + 44, 8), "12-12-26") << c.what;
  }
}

// Records built field by field for the due list.
std::string dueRecord(const std::string& name, const std::string& own, const std::string& lastChange,
                      const std::string& weeks, int number) {
  // Overwrites the one-byte field at 35, the change date at 44 and the two-byte weeks at 73.
  std::string r = userRecord(name, number);
  r = with(r, 35, own);
  r = with(r, 44, pad(lastChange, 8));
  return with(r, 73, pad(weeks, 2));
}

struct DueCase {
  const char* what;
  std::string file;
  std::string date;
  std::vector<std::string> listed;  // names; empty: nothing shown
};

TEST(PasswordsDue, ListsWhoseChangeIsDue) {
  const std::string ann = dueRecord("ANN", "N", "03-01-94", "12", 1);
  // Twelve weeks after 1 March is 84 days: 30 more in March, 30 in April and 24 in May, so the
  // change falls due on 24 May. "26" is read as 2026. In the mixed case, the deleted record is
  // skipped. BOB's blank date counts as due, CY's June change is still in the future, and DI's
  // 1990 change is long due.
  const DueCase cases[] = {
      {"84 days: not yet on 23 May", ann, "05-23-1994", {}},
      {"84 days: due on 24 May", ann, "05-24-1994", {"ANN"}},
      {"weeks empty: due from the change on", dueRecord("ANN", "N", "03-01-94", "", 1), "03-01-1994", {"ANN"}},
      {"weeks empty: not before", dueRecord("ANN", "N", "03-01-94", "", 1), "02-28-1994", {}},
      {"weeks 0", dueRecord("ANN", "N", "03-01-94", "0", 1), "03-01-1994", {"ANN"}},
      {"own password left out", dueRecord("ANN", "Y", "03-01-94", "12", 1), "06-01-1994", {}},
      {"2026 not read as 1926: not yet", dueRecord("ANN", "N", "03-01-26", "12", 1), "05-23-2026", {}},
      {"2026 not read as 1926: due", dueRecord("ANN", "N", "03-01-26", "12", 1), "05-24-2026", {"ANN"}},
      {"1999 seen from 2026", dueRecord("ANN", "N", "12-31-99", "12", 1), "12-12-2026", {"ANN"}},
      {"many, deleted and invalid dates",
       dueRecord("ANN", "N", "03-01-94", "12", 1) + deletedRecord(2) + dueRecord("BOB", "N", "", "12", 3) +
           dueRecord("CY", "N", "06-01-94", "12", 4) + dueRecord("DI", "N", "01-01-90", "12", 5),
       "05-24-1994",
       {"ANN", "BOB", "DI"}},
  };
  for (const DueCase& c : cases) {
    Session s;
    s.drive.write("USER.ACT", c.file);
    s.go("*5", "{Snap}{Enter}", c.date);
    EXPECT_EQ(s.drive.read("USER.ACT"), c.file);
    // When no one is due, nothing is drawn: status 0 and all 25 rows blank.
    if (c.listed.empty()) {
      EXPECT_EQ(s.run.status, 0) << c.what << s.run.err;
      ASSERT_TRUE(s.run.screen);
      for (int r = 1; r <= 25; ++r) ASSERT_EQ(s.run.screen->rowText(r), "") << c.what;
      continue;
    }
    EXPECT_EQ(s.run.status, 0) << c.what << s.run.err;
    const auto screen = s.snap(1);
    // The heading is singular for one user and plural for more.
    EXPECT_EQ(screen.row(6).substr(24, 32),
              c.listed.size() == 1 ? "User password requiring change. " : "User passwords requiring change.")
        << c.what;
    EXPECT_EQ(screen.attr(6, 25), textAttr);
    for (std::size_t i = 0; i < c.listed.size(); ++i) {
      const std::string line = screen.row(12 + static_cast<int>(i)).substr(22, 35);
      EXPECT_EQ(line.substr(0, 25), pad(c.listed[i], 25)) << c.what;
    }
    // The row after the last name is blank, so no other user was listed.
    EXPECT_EQ(screen.row(12 + static_cast<int>(c.listed.size())).substr(22, 35), std::string(35, ' ')) << c.what;
    // The screen comes back when the list is left.
    for (int r = 1; r <= 25; ++r) EXPECT_EQ(s.run.screen->rowText(r), "") << c.what;
  }
}

TEST(PasswordsDue, EntryShowsTheDateAsStored) {
  Session s;
  s.drive.write("USER.ACT", dueRecord("ANN", "N", "03-01-94", "12", 1));
  s.go("*5", "{Snap}{Esc}");
  // The entry shows the change date as stored text, two places after the name.
  EXPECT_EQ(s.snap(1).row(12).substr(22, 35), pad("ANN", 25) + "  03-01-94");
}

TEST(PasswordsDue, NoUserFileShowsNothing) {
  Session s;
  // With no USER.ACT the run ends with status 0 and does not create the file.
  s.go("*5", "");
  EXPECT_EQ(s.run.status, 0) << s.run.err;
  EXPECT_FALSE(s.drive.exists("USER.ACT"));
}

// The record ADDUSER writes on 24 May 1994.
std::string newRecord(const std::string& name, const std::string& department, const std::string& own,
                      const std::string& password, const std::string& weeks, const std::string& level, int number) {
  // Both dates are the run's date, the logon time and date are zeros, and the delete flag is N.
  // Weeks 12 and level 6 are what the tests pass from the default configuration.
  return pad(name, 25) + pad(department, 10) + own + rostertest::scrambled(password) + "05-24-94" + "05-24-94" +
         "00:00" + "00/00/00" + pad(weeks, 2) + "N" + pad(level, 1) + "0000" + "0000" + std::string(1000, ' ') +
         pad(std::to_string(number), 4);
}

std::string tabs(int n) {
  std::string k;
  for (int i = 0; i < n; ++i) k += "{Tab}";
  return k;
}

// From the Name field: 7 Tabs reach OK, 8 CANCEL, 9 HELP.
const std::string toOk = tabs(7), toCancel = tabs(8), toHelp = tabs(9);

// With item 28 set to 0 and no WORDS.DAT, the password field opens blank. The name is stored in
// upper case and the ticked box as Y.
TEST(AddUser, FirstUserWithoutAProposal) {
  Session s;
  s.drive.write("TARVIK.V4", configWith(28, "0"));
  s.fakeBlock();
  s.go("*1", "{Snap}smith john{Tab}SALES{Tab} {Tab}abc{Enter}");
  EXPECT_EQ(s.run.status, 0) << s.run.err;
  EXPECT_EQ(s.snap(1).row(12).substr(23, 8), std::string(8, ' ')) << "no proposal";
  EXPECT_EQ(s.drive.read("USER.ACT"), newRecord("SMITH JOHN", "SALES", "Y", "ABC", "12", "6", 1));
  EXPECT_EQ(s.blockLog(), "4\n1\nend\n");
}

TEST(AddUser, SixthUserKeepsTheProposalAndTheBoxUnchecked) {
  Session s;
  std::string words;
  // 1000 four-character words, each W followed by three digits.
  for (int i = 0; i < 1000; ++i) words += "W" + std::to_string(100 + i % 900);
  s.drive.write("WORDS.DAT", words);
  s.drive.write("USER.ACT", fiveUsers());
  s.fakeBlock();
  s.go("*1", "{Snap}ann lee{Tab}hr{Enter}");
  EXPECT_EQ(s.run.status, 0) << s.run.err;
  const std::string proposal = s.snap(1).row(12).substr(23, 8);
  // The proposal is two words, W at places 0 and 4. Leaving it and the box untouched stores it
  // scrambled, with the box as N.
  EXPECT_TRUE(proposal[0] == 'W' && proposal[4] == 'W') << proposal;
  const std::string file = s.drive.read("USER.ACT");
  ASSERT_EQ(file.size(), 6u * 1089);
  EXPECT_EQ(file.substr(0, 5 * 1089), fiveUsers());
  // The department stays in lower case. The number is 6 because the deleted records still take
  // places.
  EXPECT_EQ(file.substr(5 * 1089), newRecord("ANN LEE", "hr", "N", proposal, "12", "6", 6));
  EXPECT_EQ(s.blockLog(), "4\n6\nend\n");
}

TEST(AddUser, TypingRules) {
  Session s;
  s.drive.write("TARVIK.V4", configWith(28, "0"));
  // Digits and signs refused in the password; letters in the numbers.
  s.go("*1", "Mixed Case{Tab}{Tab}{Tab}a1b-c{Tab}4x{Tab}z{Enter}");
  EXPECT_EQ(s.run.status, 0) << s.run.err;
  // The name is upper-cased, and Tabs leave the department and box empty. The password keeps only
  // its letters, weeks keeps only "4", and the level refuses "z" and keeps 6.
  EXPECT_EQ(s.drive.read("USER.ACT"), newRecord("MIXED CASE", "", "N", "ABC", "4", "6", 1));
}

TEST(AddUser, CancelOrEscLeavesTheFileAndStartsNoBlock) {
  // Cancel by Enter on CANCEL, Esc in the name field, or Esc after tabbing to OK.
  for (const std::string& keys : {"bob" + toCancel + "{Enter}", std::string("bob{Esc}"), toOk + "{Esc}"}) {
    Session s;
    s.drive.write("USER.ACT", fiveUsers());
    s.fakeBlock();
    s.go("*1", keys);
    EXPECT_EQ(s.run.status, 0) << keys << s.run.err;
    EXPECT_EQ(s.drive.read("USER.ACT"), fiveUsers()) << keys;
    // The drive directory must hold exactly three entries afterwards, so none of these runs left a
    // new file there.
    EXPECT_EQ(std::distance(harness::fs::directory_iterator(s.drive.dir()), harness::fs::directory_iterator()), 3);
    EXPECT_EQ(s.blockLog(), "(not run)") << keys;
  }
}

std::string helpFile() {
  // The topic header is written with blanks and mixed case and is still found. An unquoted comma
  // splits a line while a quoted one is kept, the 70-character line is cut to 62 columns, and
  // fifty more lines force scrolling.
  std::string h = "@MENU\r\nNot this one\r\n@ userInfo \r\nFirst line\r\nalpha,beta\r\n\"gamma,delta\"\r\n" +
                  std::string(60, 'x') + "0123456789\r\n";
  for (int i = 1; i <= 50; ++i) h += "Line " + std::to_string(i) + "\r\n";
  return h;
}

// Outside the dialog and its shadow, two screens are alike.
void expectAlikeAround(const harness::Screen& a, const harness::Screen& b, const std::string& what) {
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c) {
      // Skips rows 6 to 20, columns 12 to 71, the area of the dialog and its shadow.
      if (r >= 6 && r <= 20 && c >= 12 && c <= 71) continue;
      ASSERT_EQ(a.ch(r, c), b.ch(r, c)) << what << " row " << r << " col " << c;
      ASSERT_EQ(a.attr(r, c), b.attr(r, c)) << what << " row " << r << " col " << c;
    }
}

TEST(AddUser, HelpShowsTheTopicAndBringsBackTheFirstValuesWithoutShadow) {
  for (const std::string adapter : {"color", "mono"}) {
    Session s;
    s.drive.write("TARVIK.HLP", helpFile());
    s.drive.write("TARVIK.V4", configWith(28, "0"));
    s.fakeBlock();
    auto o = s.drive.options({"*1"});
    // Snaps are taken in order: the first showing, the help, the help after End, and the dialog
    // after Esc closes the help. A second Esc ends the run.
    o.keys = "{Snap}abc" + toHelp + "{Enter}{Snap}{End}{Snap}{Esc}{Snap}{Esc}";
    o.env["TARVIK_DATE"] = "05-24-1994";
    o.env["TARVIK_ADAPTER"] = adapter;
    o.screenFile = s.tmp / "screen";
    const auto run = harness::runProgram("roster", o);
    EXPECT_EQ(run.status, 0) << run.err;
    const auto first = s.snap(1), help = s.snap(2), end = s.snap(3), again = s.snap(4);
    EXPECT_NE(help.row(4).find("Tarvik Help"), std::string::npos) << help.row(4);
    const std::vector<std::string> lines = {"First line", "alpha", "beta", "gamma,delta",
                                            std::string(60, 'x') + "01"};
    for (std::size_t i = 0; i < lines.size(); ++i)
      EXPECT_EQ(help.row(5 + static_cast<int>(i)).substr(9, 65), "  " + pad(lines[i], 62) + " ") << adapter << i;
    EXPECT_EQ(end.row(18).substr(9, 65), "  " + pad("Line 50", 62) + " ") << "every line of a long topic";
    // The dialog comes back with its first values, so the typed "abc" is gone.
    EXPECT_EQ(again.row(9).substr(13, 32), "Name:" + std::string(27, ' ')) << "typed name dropped";
    EXPECT_NE(first.attr(10, 70), screenAttr) << "shadow on the first showing";
    EXPECT_EQ(again.attr(10, 70), screenAttr) << "none after HELP";
    expectAlikeAround(first, again, adapter);
    EXPECT_FALSE(s.drive.exists("USER.ACT"));
    EXPECT_EQ(s.blockLog(), "(not run)");
  }
}

TEST(AddUser, EnterInAFieldAfterHelpOpensTheHelpAgainAndOkSaves) {
  Session s;
  s.drive.write("TARVIK.HLP", helpFile());
  s.drive.write("TARVIK.V4", configWith(28, "0"));
  s.fakeBlock();
  // After the help is closed, Enter in the name field reopens it, which snap 1 shows. Esc closes
  // it, and the Tabs reach OK.
  s.go("*1", toHelp + "{Enter}{Esc}zed{Enter}{Snap}{Esc}" + toOk + "{Enter}");
  EXPECT_EQ(s.run.status, 0) << s.run.err;
  EXPECT_NE(s.snap(1).row(4).find("Tarvik Help"), std::string::npos);
  // Rebuilt from the record after the help: what was typed is gone.
  EXPECT_EQ(s.drive.read("USER.ACT"), newRecord("", "", "N", "", "12", "6", 1));
  EXPECT_EQ(s.blockLog(), "4\n1\nend\n");
}

TEST(AddUser, FullTornOrUnwritableFileGetsNothingAndSaysSo) {
  const struct {
    const char* what;
    std::int64_t size;
    bool readOnly;
    const char* says;
    // A full file is 32767 records. A torn one is two records plus 100 bytes, and its message
    // names roster '*4'.
    const char* keys;  // a full or torn file is refused before the screen
  } cases[] = {{"full", 32767LL * 1089, false, "32767", "{Snap}k"},
               {"torn", 2 * 1089 + 100, false, "roster '*4'", "{Snap}k"},
               {"read-only", 2 * 1089, true, "cannot be opened", "x{Enter}{Snap}k"}};
  for (const auto& c : cases) {
    Session s;
    s.fakeBlock();
    {
      harness::writeFile(s.drive.file("USER.ACT"), "");
      // Resizing fills the file with zero bytes up to the case's size; only the size matters here.
      harness::fs::resize_file(s.drive.file("USER.ACT"), static_cast<std::uintmax_t>(c.size));
    }
    // The read-only file passes the entry screen (x, Enter) and fails only when it is opened for
    // writing.
    if (c.readOnly) ::chmod(s.drive.file("USER.ACT").c_str(), 0444);
    s.go("*1", c.keys);
    EXPECT_EQ(s.run.status, 0) << c.what << s.run.err;
    EXPECT_NE(s.run.err.find(c.says), std::string::npos) << c.what << s.run.err;
    EXPECT_NE(s.snap(1).row(13).find("nothing was added"), std::string::npos) << c.what << s.snap(1).row(13);
    // The size is unchanged in every case, so nothing was added.
    EXPECT_EQ(harness::fs::file_size(s.drive.file("USER.ACT")), static_cast<std::uintmax_t>(c.size)) << c.what;
    EXPECT_EQ(s.blockLog(), "(not run)") << c.what;
  }
}

// Runs started together each get their own record number and a whole record.
TEST(AddUser, TwentyAtOnceGiveTwentyWholeRecordsNumberedOneToTwenty) {
  Drive d;
  const int runs = 20;
  std::vector<harness::Run> results(runs);
  std::vector<std::thread> threads;
  for (int i = 0; i < runs; ++i) {
    // Each thread starts its own run that types a different name and saves.
    threads.emplace_back([&, i] {
      auto o = d.options({"*1"});
      o.keys = "user " + std::to_string(i) + "{Enter}";
      o.env["TARVIK_DATE"] = "05-24-1994";
      results[static_cast<std::size_t>(i)] = harness::runProgram("roster", o);
    });
  }
  for (auto& t : threads) t.join();
  for (const auto& r : results) EXPECT_EQ(r.status, 0) << r.err;
  const std::string file = d.read("USER.ACT");
  // Exactly 20 whole records: no run wrote a partial or overlapping record.
  ASSERT_EQ(file.size(), static_cast<std::size_t>(runs) * 1089);
  std::set<std::string> names;
  for (int n = 1; n <= runs; ++n) {
    const std::string rec = file.substr(static_cast<std::size_t>(n - 1) * 1089, 1089);
    // The numbers run 1 to 20 in file order, so no two runs took the same place.
    EXPECT_EQ(rec.substr(1085), pad(std::to_string(n), 4));
    // The 25 bytes from 60 are the logon time and date, weeks, delete flag, level and the two
    // counts, all at their defaults.
    EXPECT_EQ(rec.substr(60, 25), "00:0000/00/0012N600000000");
    EXPECT_EQ(rec.substr(85, 1000), std::string(1000, ' '));
    names.insert(rec.substr(0, 25));
  }
  // Twenty different names, so no run's record replaced another's.
  EXPECT_EQ(names.size(), static_cast<std::size_t>(runs));
}

TEST(Background, PatternTwoFillsTheScreenInScreenAttr) {
  Session s;
  // With item 16 set to 2, rows 1 to 24 are filled with character 0xB1 in the screen attribute,
  // and row 25 holds the key bar.
  s.drive.write("TARVIK.V4", configWith(16, "2"));
  s.go("*1", "{Esc}");
  EXPECT_EQ(s.run.status, 0) << s.run.err;
  ASSERT_TRUE(s.run.screen);
  for (int r = 1; r <= 24; ++r)
    for (int c = 1; c <= 80; ++c) {
      ASSERT_EQ(s.run.screen->ch(r, c), 0xB1) << r << "," << c;
      ASSERT_EQ(s.run.screen->attr(r, c), screenAttr) << r << "," << c;
    }
  EXPECT_EQ(s.run.screen->rowText(25), "     Use the TAB key to move between fields and ENTER to accept the entry.");
  EXPECT_EQ(s.run.screen->attr(25, 1), barAttr);
}

TEST(Help, MissingFileOrTopicShowsNothing) {
  // No help file, or a USERINFO header followed directly by another topic: choosing HELP shows no
  // help box and leaves the screen outside the dialog unchanged.
  for (const std::string& help : {std::string(), std::string("@MENU\r\nmenu\r\n@USERINFO\r\n@OTHER\r\nx\r\n")}) {
    Session s;
    if (!help.empty()) s.drive.write("TARVIK.HLP", help);
    s.go("*1", "{Snap}" + toHelp + "{Enter}{Snap}{Esc}");
    EXPECT_EQ(s.run.status, 0) << s.run.err;
    const auto first = s.snap(1), again = s.snap(2);
    for (int r = 1; r <= 25; ++r) EXPECT_EQ(again.row(r).find("Tarvik Help"), std::string::npos);
    expectAlikeAround(first, again, help);
  }
}

}  // namespace
