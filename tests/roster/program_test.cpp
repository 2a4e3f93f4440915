// ROSTER run as a whole: start-up, refusal, configuration and the choice of
// operation.
#include <gtest/gtest.h>

#include "tests/roster/fixture.h"

namespace {

using rostertest::configWith;
using rostertest::Drive;
using rostertest::deletedRecord;
using rostertest::userRecord;

// The text a refused run shows. Both suites compare row 2 with it, so the refusal suite can
// require it and the selection suite can rule it out.
const std::string refusal = "You must use Tarvik V4.0 to access this program.";

// Three users, the middle one deleted: a compaction would change the file.
std::string threeUsers() { return userRecord("ANN", 1) + deletedRecord(2) + userRecord("BOB", 3); }

// An empty tail gives no argument at all rather than one empty argument, so the "" case starts the
// program with a bare command line. For example "" gives {} and "*6" gives {"*6"}.
std::vector<std::string> tailArgs(const std::string& tail) {
  if (tail.empty()) return {};
  return {tail};
}

class RosterRefusal : public testing::TestWithParam<std::string> {};

// Every refused tail must end with status 0. Row 1 must be blank, and the refusal must sit on row
// 2 with attribute 0x07 at its first column. No file on the drive may differ from the snapshot
// taken before the run.
TEST_P(RosterRefusal, ShowsMessageOnRowTwoAndTouchesNothing) {
  Drive d;
  d.write("USER.ACT", threeUsers());
  // The snapshot is taken after USER.ACT is written. A compaction dropping the deleted middle
  // record would therefore show up as a difference.
  const auto before = d.snapshot();
  const auto run = d.roster(tailArgs(GetParam()));
  EXPECT_EQ(run.status, 0) << run.err;
  ASSERT_TRUE(run.screen);
  EXPECT_EQ(run.screen->rowText(1), "");
  EXPECT_EQ(run.screen->rowText(2), refusal);
  EXPECT_EQ(run.screen->attr(2, 1), 0x07);
  EXPECT_EQ(d.snapshot(), before);
}

// Refused tails include no code at all, codes 0, 6 and 9, a negative code, a code with no star,
// and a letter between star and digit. "*5.6" is also refused: it rounds to 6, which is outside 1
// to 5.
INSTANTIATE_TEST_SUITE_P(Tails, RosterRefusal,
                         testing::Values("", "*", "*0", "*6", "*9", "*-1", "1", "X1", "*5.6", "  *", "* 0",
                                         "4", "*X4"));

// One tail and the operation code it must reach.
struct Selection {
  std::string tail;
  int code;  // function code the tail must select
};
// Gives gtest a readable label for a failing case, such as "*4.6" -> 5.
void PrintTo(const Selection& s, std::ostream* os) { *os << '"' << s.tail << "\" -> " << s.code; }

class RosterSelects : public testing::TestWithParam<Selection> {};

// Esc leaves the interactive operations without a change; 4 compacts. Each
// shows what only it shows.
TEST_P(RosterSelects, ReachesTheOperation) {
  Drive d;
  d.write("USER.ACT", threeUsers());
  // The options are taken from the drive so the key script can be replaced. A lone Esc ends every
  // interactive operation at once.
  auto o = d.options({GetParam().tail});
  o.keys = "{Esc}";
  const auto run = harness::runProgram("roster", o);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  ASSERT_TRUE(run.screen);
  EXPECT_NE(run.screen->rowText(2), refusal);
  const int code = GetParam().code;
  // Only code 4 changes USER.ACT. The deleted record 2 is dropped and ANN and BOB keep their
  // order. Every other code must leave the three records exactly as written.
  EXPECT_EQ(d.read("USER.ACT"), code == 4 ? userRecord("ANN", 1) + userRecord("BOB", 3) : threeUsers());
  const std::string top = run.screen->rowText(1);
  // Codes other than 2 and 3 compare the top row with itself, so this check always passes for
  // them. Codes 1, 4 and 5 are checked by the branches below instead.
  EXPECT_EQ(top, code == 2 ? "  Edit User" : code == 3 ? "  Delete User" : top);
  if (code == 1) {
    EXPECT_EQ(run.screen->ch(1, 1), 0xB0) << "the background";
  }
  // After a compaction or a code 5 run, nothing remains on row 1.
  if (code == 4 || code == 5) {
    EXPECT_EQ(top, "");
  }
}

// The tail is read as a star followed by a number, with blanks allowed before or after the star.
// The number is rounded to the nearest whole, halves to even: "*3.5" and "*4.5" both give 4, and
// "*4.6" gives 5. Trailing letters such as "*2X" are ignored.
INSTANTIATE_TEST_SUITE_P(Tails, RosterSelects,
                         testing::Values(Selection{"*1", 1}, Selection{"*2", 2}, Selection{"*3", 3},
                                         Selection{"*4", 4}, Selection{"*5", 5}, Selection{"*4.4", 4},
                                         Selection{"*2.4", 2}, Selection{"*4.6", 5}, Selection{"*2X", 2},
                                         Selection{"*2x", 2}, Selection{"   *4", 4}, Selection{"* 4", 4},
                                         Selection{"*3.5", 4}, Selection{"*4.5", 4}));

// The two arguments "*" and "4" act like the single tail "* 4". The deleted record disappearing
// proves the compaction ran.
TEST(RosterTail, ArgumentsAreJoinedWithBlanks) {
  Drive d;
  d.write("USER.ACT", threeUsers());
  const auto run = d.roster({"*", "4"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(d.read("USER.ACT"), userRecord("ANN", 1) + userRecord("BOB", 3)) << run.err;
}

// After a compaction run the configuration file has no owner write bit. The hidden mark is checked
// only where the file system keeps a user.DOSATTRIB attribute; its text is read as hex and bit
// 0x02 must be set.
TEST(RosterConfiguration, LeftReadOnlyAndHidden) {
  Drive d;
  d.write("USER.ACT", threeUsers());
  const auto run = d.roster({"*4"});
  EXPECT_EQ(run.status, 0);
  const auto perms = std::filesystem::status(d.file("TARVIK.V4")).permissions();
  EXPECT_EQ(perms & std::filesystem::perms::owner_write, std::filesystem::perms::none);
  // Zero-filled, and read with one byte to spare, so stoi always sees a terminated string.
  char attr[16] = {};
  if (getxattr(d.file("TARVIK.V4").c_str(), "user.DOSATTRIB", attr, sizeof attr - 1) > 0) {
    EXPECT_EQ(std::stoi(attr, nullptr, 16) & 0x02, 0x02) << attr;
  }
}

// Line feeds are dropped and each carriage return becomes a comma, so every item of the standard
// configuration sits on one line. The run must still read it, which the compaction shows.
TEST(RosterConfiguration, ItemsOnOneLineWithCommas) {
  Drive d;
  std::string oneLine;
  for (char c : rostertest::configText()) {
    if (c == '\n') continue;
    oneLine += c == '\r' ? ',' : c;
  }
  // The last character, the comma that replaced the final carriage return, becomes the end-of-file
  // mark 0x1A.
  oneLine.back() = '\x1a';
  d.write("TARVIK.V4", oneLine);
  d.write("USER.ACT", threeUsers());
  const auto run = d.roster({"*4"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(d.read("USER.ACT"), userRecord("ANN", 1) + userRecord("BOB", 3));
}

// One unusable configuration and the phrase its error message must contain.
struct BadConfig {
  const char* what;
  std::string content;  // empty: no file at all
  bool directory;       // a directory stands where the file should be
  const char* says;     // part of the message
};
void PrintTo(const BadConfig& c, std::ostream* os) { *os << c.what; }

class RosterBadConfiguration : public testing::TestWithParam<BadConfig> {};

// A configuration that cannot be used stops the run before any screen
// output and before the user file is touched.
TEST_P(RosterBadConfiguration, ReportsAndTouchesNoUserFile) {
  const BadConfig& c = GetParam();
  Drive d;
  // Removing first (remove just returns false when there is nothing) means the missing case has no
  // file and the other cases start from nothing.
  std::filesystem::remove(d.file("TARVIK.V4"));
  if (c.directory) {
    std::filesystem::create_directory(d.file("TARVIK.V4"));
  } else if (!c.content.empty()) {
    d.write("TARVIK.V4", c.content);
  }
  d.write("USER.ACT", threeUsers());
  const auto run = d.roster({"*4"});
  EXPECT_EQ(run.status, 0);
  // The message must name the file by its drive path and contain the case's phrase, while the exit
  // status stays 0.
  EXPECT_NE(run.err.find("C:\\TARVIK\\TARVIK.V4"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
  ASSERT_TRUE(run.screen);
  // All 25 rows blank: nothing was drawn before the run stopped.
  for (int r = 1; r <= 25; ++r) EXPECT_EQ(run.screen->rowText(r), "") << "row " << r;
  EXPECT_EQ(d.read("USER.ACT"), threeUsers());
  // No backup appears, so the compaction never started.
  EXPECT_FALSE(d.exists("USER.BAK"));
}

// Returns the configuration text up to and including the CR LF that ends item n. For n = 2, pos
// moves past the first "\r\n", then past the second.
std::string firstItems(int n) {
  std::string s;
  const std::string text = rostertest::configText();
  std::size_t pos = 0;
  for (int i = 0; i < n; ++i) pos = text.find("\r\n", pos) + 2;
  return text.substr(0, pos);
}

// "short" ends after item 27, so item 28 is missing. In "eof mark", the 0x1A after item 10 ends
// the file, so the "7" after it is never read and item 11 counts as missing. configWith puts text
// into item 3 and an oversized number into item 16.
INSTANTIATE_TEST_SUITE_P(
    Cases, RosterBadConfiguration,
    testing::Values(BadConfig{"missing", "", false, "cannot open"},
                    BadConfig{"directory", "", true, "cannot open"},
                    BadConfig{"short", firstItems(27), false, "ends before item 28"},
                    BadConfig{"eof mark", firstItems(10) + "\x1a" + "7\r\n", false, "ends before item 11"},
                    BadConfig{"not a number", configWith(3, "abc"), false, "item 3 is not a number"},
                    BadConfig{"out of range", configWith(16, "40000"), false, "item 16 is outside"}),
    [](const testing::TestParamInfo<BadConfig>& info) {
      // gtest test names may not contain blanks, so "not a number" becomes not_a_number.
      std::string n = info.param.what;
      for (char& ch : n)
        if (ch == ' ') ch = '_';
      return n;
    });

}  // namespace
