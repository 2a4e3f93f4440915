// ROSTER's interactive operations run as a whole, headless, on real files:
// the user list, editing and deleting, the file-error exit, the due list and
// the BLOCK hand-off.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "tests/roster/fixture.h"

namespace {

using harness::pad;
using rostertest::deletedRecord;
using rostertest::Drive;
using rostertest::userRecord;

// TARVIK.V4 with item `item` (1..28) replaced.
[[maybe_unused]] std::string configWith(int item, const std::string& value) {
  std::string s;
  std::size_t start = 0;
  const std::string text = rostertest::configText();
  for (int i = 1; i <= 28; ++i) {
    const std::size_t end = text.find("\r\n", start);
    s += (i == item ? value : text.substr(start, end - start)) + "\r\n";
    start = end + 2;
  }
  return s;
}

// The attributes the test configuration gives.
constexpr int barAttr = 0x70, textAttr = 0x70, windowAttr = 0x7F, screenAttr = 0x17;

// record with `text` written over its bytes from offset on.
std::string with(std::string record, std::size_t offset, const std::string& text) {
  record.replace(offset, text.size(), text);
  return record;
}

struct Session {
  Drive drive;
  harness::TempDir tmp;
  harness::Run run;
  harness::Run go(const std::string& tail, const std::string& keys, const std::string& date = "05-24-1994") {
    auto o = drive.options({tail});
    o.keys = keys;
    o.env["TARVIK_DATE"] = date;
    o.screenFile = tmp / "screen";
    run = harness::runProgram("roster", o);
    return run;
  }
  harness::Screen snap(int n) const {
    auto s = harness::readScreen(tmp / ("screen." + std::to_string(n)));
    EXPECT_TRUE(s) << "snap " << n;
    return s.value_or(harness::Screen{});
  }
  // A fake BLOCK that logs its arguments one to a line, then "end".
  void fakeBlock(const std::string& name = "BLOCK", const harness::fs::path& dir = {}) {
    const auto where = (dir.empty() ? drive.dir() : dir) / name;
    harness::writeFile(where, "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\" >> '" + log().string() +
                                  "'; done\nsleep 0.3\necho end >> '" + log().string() + "'\n");
    ::chmod(where.c_str(), 0755);
  }
  harness::fs::path log() const { return tmp / "block.log"; }
  std::string blockLog() const { return harness::fs::exists(log()) ? harness::readFile(log()) : "(not run)"; }
};

std::string fiveUsers() {
  return userRecord("ANN", 1) + deletedRecord(2) + userRecord("BOB SMITH", 3) + deletedRecord(4) +
         userRecord("CAROL", 5);
}

// The list line of an entry as SCROLWIN shows it from column 18.
std::string listLine(int number, const std::string& name, const std::string& department = "Sales") {
  char n[16];
  std::snprintf(n, sizeof n, "%7d", number);
  return " " + std::string(n) + "  " + pad(name, 25) + "  " + pad(department, 10) + " ";
}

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
    for (const std::string tail : {"*2", "*3"}) {
      Session s;
      if (c.present) s.drive.write("USER.ACT", c.content);
      s.go(tail, "xY{Enter}{Snap}c");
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
      t.go(tail, "xY{Enter}n");
      EXPECT_EQ(t.run.status, 3) << c.what;
    }
  }
}

// 12 users, or 1000: the prompt shows the last three places of the number.
std::string users(int n) {
  std::string all;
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
    s.go("*3", "{End}{Enter}{Enter}{Snap}n");
    EXPECT_EQ(s.run.status, 0) << s.run.err;
    const auto screen = s.snap(1);
    EXPECT_NE(screen.row(12).find(c.prompt), std::string::npos) << screen.row(12);
    EXPECT_EQ(s.drive.read("USER.ACT"), users(c.count));
  }
}

TEST(DeleteUser, YesWritesTheDeletedFormInPlaceNoLeavesIt) {
  for (const std::string answer : {"Y", "y", "N", "n"}) {
    Session s;
    s.drive.write("USER.ACT", fiveUsers());
    s.fakeBlock();
    s.go("*3", "{Down}{Enter}{Enter}x" + answer);
    EXPECT_EQ(s.run.status, 0) << s.run.err;
    const bool yes = answer == "Y" || answer == "y";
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
  s.go("*2", "{End}{Enter}{Enter}", "12-12-2026");
  EXPECT_EQ(s.run.status, 0) << s.run.err;
  const std::string file = s.drive.read("USER.ACT");
  ASSERT_EQ(file.size(), 12u * 1089);
  EXPECT_EQ(file.substr(0, 11 * 1089), users(11));
  EXPECT_EQ(file.substr(11 * 1089), with(userRecord("SMITH JOHN", 12), 44, "12-12-26"));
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
    o.keys = "{Home}{Down}{Enter}{Enter}";
    o.env["TARVIK_DATE"] = "12-12-2026";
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
    if (c.listed.empty()) {
      EXPECT_EQ(s.run.status, 0) << c.what << s.run.err;
      ASSERT_TRUE(s.run.screen);
      for (int r = 1; r <= 25; ++r) ASSERT_EQ(s.run.screen->rowText(r), "") << c.what;
      continue;
    }
    EXPECT_EQ(s.run.status, 0) << c.what << s.run.err;
    const auto screen = s.snap(1);
    EXPECT_EQ(screen.row(6).substr(24, 32),
              c.listed.size() == 1 ? "User password requiring change. " : "User passwords requiring change.")
        << c.what;
    EXPECT_EQ(screen.attr(6, 25), textAttr);
    for (std::size_t i = 0; i < c.listed.size(); ++i) {
      const std::string line = screen.row(12 + static_cast<int>(i)).substr(22, 35);
      EXPECT_EQ(line.substr(0, 25), pad(c.listed[i], 25)) << c.what;
    }
    EXPECT_EQ(screen.row(12 + static_cast<int>(c.listed.size())).substr(22, 35), std::string(35, ' ')) << c.what;
    // The screen comes back when the list is left.
    for (int r = 1; r <= 25; ++r) EXPECT_EQ(s.run.screen->rowText(r), "") << c.what;
  }
}

TEST(PasswordsDue, EntryShowsTheDateAsStored) {
  Session s;
  s.drive.write("USER.ACT", dueRecord("ANN", "N", "03-01-94", "12", 1));
  s.go("*5", "{Snap}{Esc}");
  EXPECT_EQ(s.snap(1).row(12).substr(22, 35), pad("ANN", 25) + "  03-01-94");
}

TEST(PasswordsDue, NoUserFileShowsNothing) {
  Session s;
  s.go("*5", "");
  EXPECT_EQ(s.run.status, 0) << s.run.err;
  EXPECT_FALSE(s.drive.exists("USER.ACT"));
}

}  // namespace
