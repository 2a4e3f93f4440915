// tarvik as a whole: init on an empty drive, the listings in their three
// forms, the due status, check on a healthy suite and on each fault, and
// the command line of every program.
#include <gtest/gtest.h>

#include <set>

#include "support/itemread.h"
#include "support/sysconfig.h"
#include "tests/tarvik/fixture.h"

namespace {

using tarviktest::Drive;
using tarviktest::auditRecord;
using tarviktest::contains;
using tarviktest::deletedRecord;
using tarviktest::userRecord;
namespace fs = std::filesystem;

// Init on a drive with no TARVIK directory must report each path it creates as "Made " plus the
// DOS-style path. It then checks each starter file with the same readers the programs use, starts
// ROSTER and SWEEPER on the result, and expects `tarvik check` to pass.
TEST(TarvikInit, MakesStarterFilesTheProgramsRead) {
  Drive d;
  const auto run = d.tarvik({"init"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(fs::is_directory(d.dir() / "MAIL"));
  // Each path is matched with its newline so that "C:\TARVIK" cannot pass merely by being the
  // start of "C:\TARVIK\MAIL" or the other longer paths.
  for (const char* made : {"C:\\TARVIK\n", "C:\\TARVIK\\MAIL\n", "C:\\TARVIK\\TARVIK.V4\n",
                           "C:\\TARVIK\\WORDS.DAT\n", "C:\\TARVIK\\TARVIK.HLP\n"})
    EXPECT_TRUE(contains(run.out, std::string("Made ") + made)) << run.out;

  // TARVIK.V4: all 28 items, colours that differ from their backgrounds.
  SystemConfig cfg;
  std::string problem;
  ItemReader config(d.read("TARVIK.V4"));
  // A count of 28 asks for every item, so a starter file one item short fails here, with the
  // reason left in problem.
  ASSERT_EQ(readConfigItems(config, "TARVIK.V4", 28, cfg, problem), itemOk) << problem;
  // Each foreground must differ from the background it is drawn on, or that text would vanish on
  // screen.
  EXPECT_NE(cfg.textFg, cfg.windowBg);
  EXPECT_NE(cfg.barFg, cfg.barBg);
  EXPECT_NE(cfg.helpFg, cfg.helpBg);
  EXPECT_NE(cfg.highlightFg, cfg.highlightBg);
  // The pattern must lie in 1..5; the PatternOutOfRange fault below shows that check rejects 7.
  EXPECT_GE(cfg.backgroundPattern, 1);
  EXPECT_LE(cfg.backgroundPattern, 5);

  // WORDS.DAT: 1000 distinct words of four capital letters.
  const std::string words = d.read("WORDS.DAT");
  // The words are packed with no separators: 1000 words of 4 bytes each is 4000 bytes.
  ASSERT_EQ(words.size(), 4000u);
  std::set<std::string> distinct;
  // Steps through the file four bytes at a time, one word per step.
  for (std::size_t i = 0; i < words.size(); i += 4) {
    const std::string w = words.substr(i, 4);
    for (char c : w) EXPECT_TRUE(c >= 'A' && c <= 'Z') << w;
    distinct.insert(w);
  }
  // The set merges repeats, so 1000 entries out of 1000 slices means no word occurs twice.
  EXPECT_EQ(distinct.size(), 1000u);

  // TARVIK.HLP: the topic USERINFO, with lines.
  ItemReader help(d.read("TARVIK.HLP"));
  std::string item;
  bool inTopic = false;
  int userInfoLines = 0;
  // An item starting with '@' opens a topic, and inTopic turns true only for exactly "@USERINFO".
  // So lines after any other header are not counted, while empty items inside USERINFO are.
  while (help.readText(item) == itemOk) {
    if (!item.empty() && item[0] == '@') inTopic = item == "@USERINFO";
    else if (inTopic) ++userInfoLines;
  }
  EXPECT_GT(userInfoLines, 5);

  // The programs start on it; tarvik check finds nothing wrong.
  const auto roster = d.run("roster", {"*4"});
  // Only a complaint that names TARVIK.V4 fails here; ROSTER may write other things to stderr.
  EXPECT_EQ(roster.status, 0);
  EXPECT_FALSE(contains(roster.err, "TARVIK.V4")) << roster.err;
  const auto sweeper = d.run("sweeper", {"*6"});
  EXPECT_EQ(sweeper.status, 0);
  EXPECT_EQ(sweeper.err, "");
  // The healthy report is a single exact line, with exit status 0.
  const auto check = d.tarvik({"check"});
  EXPECT_EQ(check.status, 0) << check.out;
  EXPECT_EQ(check.out, "C:\\TARVIK: all is well.\n");
}

// A second init keeps files that exist, even an invalid TARVIK.V4, and creates only what is
// missing; here that is the removed WORDS.DAT.
TEST(TarvikInit, RunTwiceOverwritesNothing) {
  Drive d;
  d.init();
  d.write("TARVIK.V4", "mine");
  fs::remove(d.file("WORDS.DAT"));
  const auto run = d.tarvik({"init"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(d.read("TARVIK.V4"), "mine");
  EXPECT_EQ(d.read("WORDS.DAT").size(), 4000u);
  // WORDS.DAT is left out of this list because it was removed and must be reported as "Made"
  // instead.
  for (const char* kept : {"C:\\TARVIK\n", "C:\\TARVIK\\MAIL\n", "C:\\TARVIK\\TARVIK.V4\n", "C:\\TARVIK\\TARVIK.HLP\n"})
    EXPECT_TRUE(contains(run.out, std::string("Left alone (it exists): ") + kept)) << run.out;
  EXPECT_TRUE(contains(run.out, "Made C:\\TARVIK\\WORDS.DAT\n")) << run.out;
}

// Three users, one deleted between them; a department with a comma and a
// quote, and a code page 437 letter.
std::string knownUsers() {
  // The live users carry record numbers 1 and 7, with a deleted record at position 2, so the
  // listings can show a record's position and its number field apart.
  return userRecord("SMITH JOHN", "SALES", "N", "03-01-94", "12", 1) + deletedRecord(2) +
         userRecord("M\x8E\x45LLER ANNA", "R&D, \"EU\"", "Y", "01-15-05", "4", 7);
}

// Runs python3 on the output: each line parsed by the json module, or the
// whole by the csv module, printed back as "key=value" lines.
std::string python(const Drive& d, const std::string& output, const std::string& program) {
  // The output goes through a scratch file into python3 by shell redirection. A nonzero result
  // from std::system, for example when the json module rejects a line, fails the expectation.
  const fs::path in = d.scratch("out.txt"), out = d.scratch("py.txt");
  harness::writeFile(in, output);
  const std::string cmd = "python3 -c " + harness::shellQuote(program) + " < " + in.string() + " > " + out.string();
  EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
  return harness::readFile(out);
}
// `!r` prints strings quoted and numbers bare, so "record=1" against "recordNumber='1'" shows that
// only record is a JSON number.
const std::string jsonLines =
    "import json, sys\n"
    "for line in sys.stdin:\n"
    "    for k, v in json.loads(line).items(): print(f'{k}={v!r}')\n"
    "    print('--')\n";
// csv.DictReader yields every value as a string, so the record column prints quoted, as '3'.
const std::string csvRows =
    "import csv, sys\n"
    "for row in csv.DictReader(sys.stdin):\n"
    "    for k, v in row.items(): print(f'{k}={v!r}')\n"
    "    print('--')\n";

TEST(TarvikUsers, ListsInThreeFormsWithoutPasswords) {
  Drive d;
  d.init();
  d.write("USER.ACT", knownUsers());

  // Columns are padded to the widest value or header. Name is 12 wide ("MÄELLER ANNA", with the
  // code page 437 letter shown as one UTF-8 character), and Department is 10 wide, set by its
  // header. Each column is followed by two spaces.
  const auto table = d.tarvik({"users"});
  EXPECT_EQ(table.status, 0) << table.err;
  // Deleted record 2 is left out. "Rec" is the position in the file (3) and "No." is the stored
  // record number (7).
  EXPECT_EQ(table.out,
            "Rec  No.  Name          Department  Own  Changed   Since     Logon  Logon day  Weeks  Expire  Level  "
            "Month  Year\n"
            "  1  1    SMITH JOHN    SALES       N    03-01-94  02-15-93  08:15  03/01/94   12     N       6      "
            "0012   0140\n"
            "  3  7    MÄELLER ANNA  R&D, \"EU\"   Y    01-15-05  02-15-93  08:15  03/01/94   4      N       6      "
            "0012   0140\n");

  // The expected python dump of the second user, with every field except record as a string.
  const std::string second =
      "record=3\nrecordNumber='7'\nname='MÄELLER ANNA'\ndepartment='R&D, \"EU\"'\nownPassword='Y'\n"
      "lastChange='01-15-05'\nuserSince='02-15-93'\nlastLogonTime='08:15'\nlastLogonDate='03/01/94'\n"
      "changeWeeks='4'\ndeleteOnExpire='N'\nsecurityLevel='6'\nlogonsMonth='0012'\nlogonsYear='0140'\n--\n";
  const auto json = d.tarvik({"users", "--json"});
  EXPECT_EQ(json.status, 0);
  const std::string parsed = python(d, json.out, jsonLines);
  EXPECT_TRUE(contains(parsed, "record=1\nrecordNumber='1'\nname='SMITH JOHN'\ndepartment='SALES'\n")) << parsed;
  EXPECT_TRUE(contains(parsed, second)) << parsed;
  // One JSON object per line: two newlines for the two live users, none for the deleted record.
  EXPECT_EQ(std::count(json.out.begin(), json.out.end(), '\n'), 2);

  const auto csv = d.tarvik({"users", "--csv"});
  EXPECT_EQ(csv.status, 0);
  // "record=3" is 8 characters; the CSV form is the same dump with that number quoted.
  std::string csvExpected = second;
  csvExpected.replace(0, 8, "record='3'");
  EXPECT_TRUE(contains(python(d, csv.out, csvRows), csvExpected)) << csv.out;

  // No form may carry the password bytes, a "password" key or a password column.
  for (const auto* r : {&table, &json, &csv}) {
    EXPECT_FALSE(contains(r->out, "\x93\x8F\x97")) << "scrambled password shown";
    EXPECT_FALSE(contains(r->out, "\"password\"") || contains(r->out, ",password")) << r->out;
  }
}

// Entries are numbered from 1 by position. The Tag column is empty for these records.
TEST(TarvikAudit, ListsInThreeForms) {
  Drive d;
  d.init();
  // A subject with a comma and double quotes makes the CSV form quote it and the JSON form escape
  // it.
  d.write("AUDIT.ACT", auditRecord("SYSTEM ERROR", "09:30", "03-01-94") + auditRecord("A, \"B\"", "23:59", "12-31-99"));
  const auto table = d.tarvik({"audit"});
  EXPECT_EQ(table.status, 0) << table.err;
  EXPECT_EQ(table.out,
            "Entry  Tag  Subject       Activity      Start  End    Took   Outcome    Object     Date\n"
            "    1       SYSTEM ERROR  Shell Access  09:30  09:30  00:00  Attempted  DOS Shell  03-01-94\n"
            "    2       A, \"B\"        Shell Access  23:59  23:59  00:00  Attempted  DOS Shell  12-31-99\n");
  const std::string entry2 =
      "entry=2\nentryTag=''\nsubject='A, \"B\"'\nactivity='Shell Access'\nstartTime='23:59'\nendTime='23:59'\n"
      "duration='00:00'\noutcome='Attempted'\nobject='DOS Shell'\ndate='12-31-99'\n--\n";
  EXPECT_TRUE(contains(python(d, d.tarvik({"audit", "--json"}).out, jsonLines), entry2));
  std::string csvEntry = entry2;
  // "entry=2" is 7 characters, replaced by the quoted form the csv module yields.
  csvEntry.replace(0, 7, "entry='2'");
  EXPECT_TRUE(contains(python(d, d.tarvik({"audit", "--csv"}).out, csvRows), csvEntry));
}

// Exit status 1 flags that someone is due. TARVIK_DATE supplies today in MM-DD-YYYY, while the
// records keep two-digit years.
TEST(TarvikDue, StatusOneWhenSomeoneIsDue) {
  Drive d;
  d.init();
  // 03-01-94 + 12 weeks = 05-24-94; the own-password user is never due.
  d.write("USER.ACT", userRecord("ANN", "SALES", "N", "03-01-94", "12", 1) +
                          userRecord("BOB", "SALES", "Y", "03-01-94", "0", 2));
  struct Case {
    std::string date;
    int status;
  };
  // One day on each side of the due date: 05-23 is not yet due, and 05-24 itself already counts as
  // due.
  for (const Case& c : {Case{"05-23-1994", 0}, Case{"05-24-1994", 1}}) {
    auto opts = d.options({"due", "--csv"});
    opts.env["TARVIK_DATE"] = c.date;
    const auto run = harness::runProgram("tarvik", opts);
    EXPECT_EQ(run.status, c.status) << c.date << run.err;
    const std::string header = "record,name,department,lastChange,changeWeeks\n";
    // The CSV header is printed even when nobody is due, so the output is never empty.
    EXPECT_EQ(run.out, c.status ? header + "1,ANN,SALES,03-01-94,12\n" : header) << c.date;
  }
  // The plain form prints a sentence rather than an empty table.
  auto opts = d.options({"due"});
  opts.env["TARVIK_DATE"] = "05-23-1994";
  EXPECT_EQ(harness::runProgram("tarvik", opts).out, "No password change is due.\n");
}

// Without init, each report exits with status 2, which differs from the status 1 that due and
// check use for findings.
TEST(TarvikReports, NoSuiteDirectoryIsAnError) {
  Drive d;
  for (const char* cmd : {"users", "audit", "due"}) {
    const auto run = d.tarvik({cmd});
    EXPECT_EQ(run.status, 2) << cmd;
    EXPECT_TRUE(contains(run.err, "there is no C:\\TARVIK")) << run.err;
  }
}

// One way to damage a healthy suite. name becomes the test name, make does the damage, and line is
// the start of the single line check must print.
struct Fault {
  const char* name;
  void (*make)(const Drive&);
  const char* line;  // expected start of the reported line
};
// Makes gtest print a failing parameter by its name rather than as raw struct bytes.
void PrintTo(const Fault& f, std::ostream* os) { *os << f.name; }

class TarvikCheck : public testing::TestWithParam<Fault> {};

// Each fault starts from a healthy suite with one live user, one deleted user and one audit entry.
// `rfind(x, 0) == 0` tests that the output starts with x, and exactly one line is allowed, so one
// fault gives one report.
TEST_P(TarvikCheck, ReportsTheFault) {
  Drive d;
  d.init();
  d.write("USER.ACT", userRecord("ANN", "SALES", "N", "03-01-94", "12", 1) + deletedRecord(2));
  d.write("AUDIT.ACT", auditRecord("SYSTEM ERROR", "09:30", "03-01-94"));
  GetParam().make(d);
  const auto run = d.tarvik({"check"});
  EXPECT_EQ(run.status, 1) << run.out << run.err;
  EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 1) << run.out;
  EXPECT_EQ(run.out.rfind(GetParam().line, 0), 0u) << run.out;
}

// item is 1-based. "\"\"" stands for an empty quoted text item.
std::string configWith(int item, const std::string& value) {
  std::vector<std::string> items = {"0", "11", "0", "7", "1", "9", "1", "7", "15", "1", "11", "14", "0", "7",
                                    "1", "1", "0", "\"\"", "0", "\"\"", "\"\"", "0", "\"\"", "0", "\"\"", "\"\"", "\"\"", "1"};
  items[static_cast<std::size_t>(item - 1)] = value;
  return harness::configLines(items);
}

// Worked numbers: a user record is 1089 bytes, so 2 records plus 5 bytes is 2183; one 90-byte
// audit entry plus 1 byte is 91; 3996 bytes is 999 four-letter words. The lower-case mail.old is
// reported as MAIL.OLD, so leftovers are found whatever their host case. Record 2 holding number 5
// fails because the number must match the position, shown padded to 4.
INSTANTIATE_TEST_SUITE_P(
    Faults, TarvikCheck,
    testing::Values(
        Fault{"ItemNotANumber", [](const Drive& d) { d.write("TARVIK.V4", configWith(12, "x")); },
              "C:\\TARVIK\\TARVIK.V4: item 12"},
        Fault{"ShortConfig", [](const Drive& d) { d.write("TARVIK.V4", "1,2,3\r\n"); },
              "C:\\TARVIK\\TARVIK.V4: "},
        Fault{"PatternOutOfRange", [](const Drive& d) { d.write("TARVIK.V4", configWith(16, "7")); },
              "C:\\TARVIK\\TARVIK.V4: item 16 (backgroundPattern) is 7"},
        Fault{"NoConfig", [](const Drive& d) { fs::remove(d.file("TARVIK.V4")); },
              "C:\\TARVIK\\TARVIK.V4: missing"},
        Fault{"UserFileLength", [](const Drive& d) { d.write("USER.ACT", d.read("USER.ACT") + "12345"); },
              "C:\\TARVIK\\USER.ACT: 2183 bytes is not a whole number of 1089-byte records"},
        Fault{"AuditFileLength", [](const Drive& d) { d.write("AUDIT.ACT", d.read("AUDIT.ACT") + "x"); },
              "C:\\TARVIK\\AUDIT.ACT: 91 bytes"},
        Fault{"MailIndexLength", [](const Drive& d) { d.write("MAIL/MAIL.NDX", std::string(40, 'x')); },
              "C:\\TARVIK\\MAIL\\MAIL.NDX: 40 bytes"},
        Fault{"RecordNumber",
              [](const Drive& d) { d.write("USER.ACT", userRecord("ANN", "SALES", "N", "03-01-94", "12", 1) +
                                                           userRecord("BOB", "SALES", "N", "03-01-94", "12", 5)); },
              "C:\\TARVIK\\USER.ACT: record 2 holds the record number \"5   \""},
        Fault{"PackUserLeftover", [](const Drive& d) { d.write("USER.BAK", ""); },
              "C:\\TARVIK\\USER.BAK: left by an interrupted compaction of USER.ACT"},
        Fault{"SweeperLeftover", [](const Drive& d) { d.write("AUDIT.$$$", ""); },
              "C:\\TARVIK\\AUDIT.$$$: left by an interrupted compaction of AUDIT.ACT"},
        Fault{"MailLeftover", [](const Drive& d) { d.write("MAIL/mail.old", ""); },
              "C:\\TARVIK\\MAIL\\MAIL.OLD: left by an interrupted compaction of MAIL\\MAIL.DAT"},
        Fault{"FewWords", [](const Drive& d) { d.write("WORDS.DAT", d.read("WORDS.DAT").substr(0, 3996)); },
              "C:\\TARVIK\\WORDS.DAT: 999 words"},
        Fault{"NoWords", [](const Drive& d) { fs::remove(d.file("WORDS.DAT")); }, "C:\\TARVIK\\WORDS.DAT: missing"},
        Fault{"NoUserInfo", [](const Drive& d) { d.write("TARVIK.HLP", "@MENU\r\nline\r\n"); },
              "C:\\TARVIK\\TARVIK.HLP: no topic USERINFO"},
        Fault{"NoSuite", [](const Drive& d) { fs::remove_all(d.dir()); }, "C:\\TARVIK: missing"}),
    [](const testing::TestParamInfo<Fault>& info) { return std::string(info.param.name); });

// A 62-byte MAIL.NDX passes, while the 40-byte one in the faults above is rejected.
TEST(TarvikCheck, HealthySuiteWithDataIsWell) {
  Drive d;
  d.init();
  d.write("USER.ACT", userRecord("ANN", "SALES", "N", "03-01-94", "12", 1) + deletedRecord(2));
  d.write("AUDIT.ACT", auditRecord("SYSTEM ERROR", "09:30", "03-01-94"));
  d.write("MAIL/MAIL.NDX", std::string(62, 'x'));
  const auto run = d.tarvik({"check"});
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(run.out, "C:\\TARVIK: all is well.\n");
}

// Misspelled options, unknown commands, two commands, a format flag on init and two formats all
// end the same way: status 2, a hint on stderr, nothing on stdout.
TEST(TarvikCommandLine, MistakesEndWithStatusTwo) {
  Drive d;
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--jsn"}, {"-x"}, {"userz"}, {"users", "audit"}, {"init", "--csv"}, {"users", "--csv", "--json"}}) {
    const auto run = d.tarvik(args);
    EXPECT_EQ(run.status, 2) << args[0];
    EXPECT_TRUE(contains(run.err, "Try 'tarvik --help'")) << run.err;
    EXPECT_EQ(run.out, "");
  }
  // The drive was never initialised, so an existing TARVIK directory here could only come from one
  // of these runs.
  EXPECT_FALSE(fs::exists(d.dir())) << "a wrong command line touches nothing";
}

TEST(TarvikCommandLine, EveryProgramAnswersHelpAndVersion) {
  Drive d;
  for (const char* program : {"tarvik", "roster", "sweeper", "dummy"}) {
    const auto help = d.run(program, {"--help"});
    EXPECT_EQ(help.status, 0) << program;
    // A help text must start with "Usage: " and the program's name.
    EXPECT_EQ(help.out.rfind("Usage: " + std::string(program), 0), 0u) << help.out;
    const auto version = d.run(program, {"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind(std::string(program) + " (Tarvik utilities for Linux) ", 0), 0u) << version.out;
  }
  // Anything else is still ROSTER's and SWEEPER's refusal.
  for (const char* program : {"roster", "sweeper"}) {
    // "--helps" is not "--help", so ROSTER and SWEEPER treat it as any other argument: they exit 0
    // and draw their refusal on row 2 of the screen.
    const auto run = d.run(program, {"--helps"});
    EXPECT_EQ(run.status, 0);
    ASSERT_TRUE(run.screen);
    EXPECT_EQ(run.screen->rowText(2), "You must use Tarvik V4.0 to access this program.");
  }
}

// The image is 2000 character-and-attribute pairs, 4000 bytes. Given through TARVIK_VIDEO to a run
// that does not draw, it must come back byte for byte.
TEST(VideoHandOver, ProgramStartsWithTheScreenItIsGiven) {
  Drive d;
  d.init();
  std::string image;
  for (int i = 0; i < 2000; ++i) image += std::string(1, static_cast<char>('A' + i % 26)) + "\x1E";
  harness::writeFile(d.scratch("video"), image);
  auto opts = d.options({"*4"});  // compacts without drawing
  opts.env["TARVIK_VIDEO"] = d.scratch("video").string();
  const auto run = harness::runProgram("roster", opts);
  ASSERT_TRUE(run.screen);
  EXPECT_EQ(std::string(run.screen->bytes.begin(), run.screen->bytes.end()), image);

  // At 3998 bytes the image is ignored, and the run ends on a blank screen with attribute 0x07 at
  // the first cell.
  harness::writeFile(d.scratch("video"), image.substr(0, 3998));
  const auto shorter = harness::runProgram("roster", opts);
  ASSERT_TRUE(shorter.screen);
  EXPECT_EQ(shorter.screen->rowText(1), "") << "an image of another length is ignored";
  EXPECT_EQ(shorter.screen->attr(1, 1), 0x07);
}

}  // namespace
