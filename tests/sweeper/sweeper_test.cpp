// Whole runs of sweeper: the command tail, the configuration, and each
// compaction task on the cases its rules single out.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include "tests/sweeper/fixture.h"

namespace {

using namespace sweepertest;

// Text that row 2 of the screen must show, in full, whenever sweeper refuses its command tail.
const std::string refusal = "You must use Tarvik V4.0 to access this program.";

// A drive on which every task has something to do, so that a run that
// reaches any task changes a file.
void fillAll(const Drive& d) {
  // Each file gets one record or entry that its task removes, so any task that runs must rewrite
  // its file. That is how AcceptedTailsReachTheirTask tells which task ran, and how the refusal
  // and configuration tests show that nothing ran.
  d.write("USER.ACT", joined({userRecord("DELETED", "", 1), userRecord("ANN", "SALES", 2)}));
  d.write("EMPLOYEE.DAT", joined({employeeRecord("DELETED", 1), employeeRecord("SALES", 2)}));
  d.write("ACCOUNT.DAT", joined({accountRecord("DELETED", 1), accountRecord("CASH", 2)}));
  std::string log;
  // 4100 entries is more than the 4001 that task 6 keeps, so task 6 has 99 entries to drop.
  for (int k = 1; k <= 4100; ++k) log += auditEntry(k);
  d.write("AUDIT.ACT", log);
  // B is marked X and is the only entry pointing at text 1, so task 2 drops both B and text 1, and
  // renumbers A.
  d.write("MAIL/MAIL.NDX", joined({indexEntry("A", ' ', "2"), indexEntry("B", 'X', "1")}));
  d.write("MAIL/MAIL.DAT", joined({mailText(1), mailText(2)}));
}

TEST(SweeperTail, RefusedTailsShowTheMessageAndTouchNothing) {
  // Refused tails: none at all, a star alone, tasks 0, 7 and -1, no star, the wrong leading
  // character, a doubled star, and 6.6, which rounds to 7.
  const std::vector<std::vector<std::string>> tails = {
      {}, {"*"}, {"*0"}, {"*7"}, {"*-1"}, {"3"}, {"X3"}, {"*6.6"}, {"*X"}, {"**3"}, {"#3"},
  };
  for (const auto& args : tails) {
    SCOPED_TRACE(args.empty() ? "(no tail)" : args[0]);
    Drive d;
    fillAll(d);
    const auto before = d.snapshot();
    const harness::Run run = d.sweeper(args);
    // Even a refused run exits with status 0, so only the screen and the files show the refusal.
    EXPECT_EQ(run.status, 0);
    ASSERT_TRUE(run.screen);
    EXPECT_EQ(run.screen->rowText(1), "");
    EXPECT_EQ(run.screen->rowText(2), refusal);
    // The attribute of the first cell of the message row is checked along with its text.
    EXPECT_EQ(run.screen->attr(2, 1), 0x07);
    EXPECT_EQ(run.screen->rowText(3), "");
    // An equal snapshot means no file was created, changed or removed.
    EXPECT_EQ(d.snapshot(), before);
  }
}

// Which task a tail reaches shows in the one file that task changes.
TEST(SweeperTail, AcceptedTailsReachTheirTask) {
  struct Case {
    std::vector<std::string> args;
    // Paths are relative to \TARVIK; the loop below adds the "TARVIK/" prefix that the snapshot
    // names carry.
    std::vector<std::string> changed;  // under \TARVIK
  };
  const std::vector<std::string> mail = {"MAIL/MAIL.DAT", "MAIL/MAIL.NDX"};
  // Blanks before or after the star and a tail split into two arguments are all accepted. So are a
  // plus sign, a leading zero, trailing characters, and fractions: 2.5 reaches task 2, 6.5 task 6
  // and 3.4 task 3.
  const std::vector<Case> cases = {
      {{"*2"}, mail},          {{"* 2"}, mail},          {{"*", "2"}, mail},         {{"*2.5"}, mail},
      {{"*3"}, {"USER.ACT"}},  {{"*3X"}, {"USER.ACT"}},  {{"  *3"}, {"USER.ACT"}},   {{"*3.4"}, {"USER.ACT"}},
      {{"*4"}, {"EMPLOYEE.DAT"}}, {{"*5"}, {"ACCOUNT.DAT"}}, {{"*+5"}, {"ACCOUNT.DAT"}}, {{"*05"}, {"ACCOUNT.DAT"}},
      {{"*6"}, {"AUDIT.ACT"}}, {{"*6.5"}, {"AUDIT.ACT"}},
  };

  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : ""));
    Drive d;
    fillAll(d);
    const auto before = d.snapshot();
    const harness::Run run = d.sweeper(c.args);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    const auto after = d.snapshot();
    std::vector<std::string> changed;
    for (const auto& [name, state] : after) {
      // A name counts as changed when it is new or its state differs. A removed file never appears
      // in `after`, so the size check below catches removals.
      if (!before.contains(name) || before.at(name) != state) changed.push_back(name);
    }
    std::vector<std::string> expected;
    for (const auto& name : c.changed) expected.push_back("TARVIK/" + name);
    EXPECT_EQ(changed, expected);
    // Equal counts, together with the loop above, mean the task neither removed a file nor left an
    // extra one behind.
    EXPECT_EQ(after.size(), before.size());
    ASSERT_TRUE(run.screen);
    // An empty row 2 means the refusal message was not shown.
    EXPECT_EQ(run.screen->rowText(2), "");
  }
}

// Started outside the drive, sweeper begins in \TARVIK of the lowest drive.
TEST(SweeperTail, StartedElsewhereWorksInTarvik) {
  Drive d;
  const std::string ann = userRecord("ANN", "SALES", 2);
  d.write("USER.ACT", userRecord("DELETED", "", 1) + ann);
  harness::RunOptions opts = d.options({"*3"});
  // The run starts from the host's root directory, so a compacted USER.ACT proves sweeper still
  // found the drive's \TARVIK.
  opts.cwd = "/";
  const harness::Run run = harness::runProgram("sweeper", opts);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(d.read("USER.ACT"), ann);
}

TEST(SweeperConfig, AttributesAreClearedBeforeAndAfter) {
  Drive d;
  const std::string v4 = d.file("TARVIK.V4").string();
  // The file gets a nonzero DOS-attribute value and loses its owner write bit. The run must undo
  // both, and must also be able to rewrite the file despite them.
  ASSERT_EQ(setxattr(v4.c_str(), "user.DOSATTRIB", "0x3", 3, 0), 0);
  ASSERT_EQ(chmod(v4.c_str(), 0444), 0);
  const harness::Run run = d.task(5);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  struct stat st {};
  ASSERT_EQ(stat(v4.c_str(), &st), 0);
  EXPECT_TRUE(st.st_mode & S_IWUSR);
  char attr[16] = {};
  const auto n = getxattr(v4.c_str(), "user.DOSATTRIB", attr, sizeof attr - 1);
  // The attribute may be gone after the run; if it is there, it must read as hexadecimal zero.
  if (n > 0) {
    EXPECT_EQ(std::stoi(std::string(attr, static_cast<std::size_t>(n)), nullptr, 16), 0);
  }
  // Clearing the attributes leaves the configuration text itself unchanged.
  EXPECT_EQ(d.read("TARVIK.V4"), configText());
}

TEST(SweeperConfig, MissingOrShortFileStopsWithAMessage) {
  struct Case {
    const char* what;
    std::optional<std::string> text;
    const char* says;
  };
  // One item per CRLF line, so fourteen lines are one short of the fifteen needed, and the message
  // must name item 15.
  std::string fourteen;
  for (int i = 0; i < 14; ++i) fourteen += "1\r\n";
  const std::vector<Case> cases = {
      {"missing", std::nullopt, "TARVIK.V4"},
      {"14 items", fourteen, "item 15"},
      {"bad item", "1,2,3,X,5,6,7,8,9,10,11,12,13,14,15\r\n", "item 4"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Drive d;
    fillAll(d);
    // A nullopt text stands for the missing case, so the file is deleted instead of written.
    if (c.text) d.write("TARVIK.V4", *c.text);
    else fs::remove(d.file("TARVIK.V4"));
    auto before = d.snapshot();
    // All six tasks, task 1 included, check the configuration first. Each must stop with a message
    // naming TARVIK.V4 and the bad item, and leave every file as it was.
    for (int task = 1; task <= 6; ++task) {
      const harness::Run run = d.task(task);
      EXPECT_EQ(run.status, 0);
      EXPECT_NE(run.err.find("TARVIK.V4"), std::string::npos) << run.err;
      EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
      EXPECT_EQ(d.snapshot(), before) << "task " << task;
    }
  }
}

TEST(SweeperUsers, DeletedAndBlankNamesGo) {
  Drive d;
  const std::string john = userRecord("JOHN SMITH", "SALES", 3);
  const std::string lower = userRecord("deleted", "SALES", 5);
  d.write("USER.ACT", joined({userRecord("DELETED", "", 1), userRecord("", "SALES", 2), john,
                              userRecord("DELETEDX", "SALES", 4), lower, userRecord(" DELETED", "X", 6)}));
  const harness::Run run = d.task(3);
  EXPECT_EQ(run.err, "");
  // Only a name beginning with uppercase DELETED goes, and a blank name goes too. So DELETEDX
  // goes, while lowercase deleted and a name with a leading blank stay.
  EXPECT_EQ(d.read("USER.ACT"), john + lower + userRecord(" DELETED", "X", 6));
  // No temporary or backup file is left beside USER.ACT.
  EXPECT_EQ(d.names(), (std::vector<std::string>{"TARVIK.V4", "USER.ACT"}));
}

// The last record the file holds in part: kept, blank-padded, from half a
// record on (an exact half rounds the count to even), lost below that.
TEST(SweeperUsers, PartialLastRecord) {
  // A user record is 1089 bytes long, an odd count, so no exact half can occur. 545 bytes (1090 >
  // 1089) is the least that is kept, and 544 (1088) is the most that is dropped.
  for (const std::size_t part : {600u, 545u, 544u, 100u}) {
    SCOPED_TRACE(part);
    Drive d;
    const std::string a = userRecord("ANN", "SALES", 1), b = userRecord("BOB", "SALES", 2);
    const std::string last = userRecord("CAROL", "STOCK", 3).substr(0, part);
    d.write("USER.ACT", a + b + last);
    d.task(3);
    EXPECT_EQ(d.read("USER.ACT"), a + b + (part * 2 > 1089 ? pad(last, 1089) : ""));
  }
}

TEST(SweeperUsers, MissingFileGivesAnEmptyOne) {
  Drive d;
  const harness::Run run = d.task(3);
  EXPECT_EQ(run.err, "");
  // A missing USER.ACT is created empty rather than left missing.
  ASSERT_TRUE(d.exists("USER.ACT"));
  EXPECT_EQ(d.read("USER.ACT"), "");
}

// An exact half of a 50-byte record rounds the count to the even neighbour.
TEST(SweeperAccounts, DeletedGoAndHalfRecordsRoundToEven) {
  const std::string cash = accountRecord("CASH", 1), bank = accountRecord("BANK", 2);
  struct Case {
    std::string file, expected;
  };
  const std::vector<Case> cases = {
      {cash + accountRecord("DELETED", 3) + bank, cash + bank},
      {accountRecord("DELETEDX", 3) + accountRecord("deleted", 4) + accountRecord("DELETE", 5),
       accountRecord("deleted", 4) + accountRecord("DELETE", 5)},
      {cash + bank.substr(0, 25), cash + pad(bank.substr(0, 25), 50)},  // 1.5 records -> 2
      {cash + bank + cash.substr(0, 25), cash + bank},                  // 2.5 records -> 2
      {cash + bank.substr(0, 26), cash + pad(bank.substr(0, 26), 50)},
      {cash + bank + cash.substr(0, 26), cash + bank + pad(cash.substr(0, 26), 50)},
      {cash + "DELETED" + std::string(20, 'x'), cash},  // a padded deleted record goes too
      {"", ""},
  };
  for (const auto& c : cases) {
    Drive d;
    d.write("ACCOUNT.DAT", c.file);
    const harness::Run run = d.task(5);
    // The rule is kept, and a part record is reported.
    const std::size_t whole = c.file.size() / 50, part = c.file.size() % 50;
    if (part == 0) {
      EXPECT_EQ(run.err, "");
    } else if (part * 2 > 50 || (part * 2 == 50 && whole % 2 == 1)) {
      EXPECT_EQ(run.err, "SWEEPER: the last record of ACCOUNT.DAT was only " + std::to_string(part) +
                             " of 50 bytes long; it was filled up with blanks.\n");
    } else {
      EXPECT_EQ(run.err, "SWEEPER: the last " + std::to_string(part) +
                             " bytes of ACCOUNT.DAT, less than half a record of 50, were left out.\n");
    }
    EXPECT_EQ(d.read("ACCOUNT.DAT"), c.expected);
    // Even the empty case leaves ACCOUNT.DAT in place, and no other file is created.
    EXPECT_EQ(d.names(), (std::vector<std::string>{"ACCOUNT.DAT", "TARVIK.V4"}));
  }
}

TEST(SweeperEmployees, DepartmentsMatchWhateverTheCase) {
  Drive d;
  const std::string sales = employeeRecord("SALES", 1), admin = employeeRecord("ADMIN", 2);
  d.write("EMPLOYEE.DAT", sales + employeeRecord("DELETED", 3) + admin);
  // Sales and admin match SALES and ADMIN whatever their case. Stock matches nothing, so it is
  // appended as a new record.
  d.write("USER.ACT", joined({userRecord("A", "Sales", 1), userRecord("B", "admin", 2), userRecord("C", "Stock", 3)}));
  const std::string users = d.read("USER.ACT");
  const harness::Run run = d.task(4);
  EXPECT_EQ(run.err, "");
  // The DELETED record goes, and the unmatched department is appended blank-padded to the 50-byte
  // record length.
  EXPECT_EQ(d.read("EMPLOYEE.DAT"), sales + admin + pad("Stock", 50));
  // Task 4 reads USER.ACT but never rewrites it.
  EXPECT_EQ(d.read("USER.ACT"), users);
  EXPECT_EQ(d.names(), (std::vector<std::string>{"EMPLOYEE.DAT", "TARVIK.V4", "USER.ACT"}));
}

TEST(SweeperEmployees, AddedDepartmentsCoverOnlyTheirOwnSpelling) {
  Drive d;
  d.write("USER.ACT", joined({userRecord("A", "Stock", 1), userRecord("B", "STOCK", 2), userRecord("C", "Stock", 3)}));
  d.task(4);
  // One record is added per distinct spelling, in first-seen order. The third user repeats Stock
  // exactly and adds nothing, while STOCK counts as new even though it matches Stock in any case.
  const std::string first = pad("Stock", 50) + pad("STOCK", 50);
  EXPECT_EQ(d.read("EMPLOYEE.DAT"), first);
  // On the next run each added record matches both users.
  d.task(4);
  EXPECT_EQ(d.read("EMPLOYEE.DAT"), first);
}

TEST(SweeperEmployees, BlankDepartmentsAndDeletedUsers) {
  Drive d;
  d.write("USER.ACT", joined({userRecord("DELETED", "", 1), userRecord("A", "", 2), userRecord("B", "SALES", 3)}));
  d.task(4);
  // The two blank departments give a single all-blank 50-byte record, placed ahead of SALES.
  EXPECT_EQ(d.read("EMPLOYEE.DAT"), std::string(50, ' ') + pad("SALES", 50));
}

// Without USER.ACT the employee file is still compacted; nothing is added.
TEST(SweeperEmployees, MissingUserFile) {
  Drive d;
  const std::string sales = employeeRecord("SALES", 1);
  d.write("EMPLOYEE.DAT", employeeRecord("DELETED", 2) + sales);
  const harness::Run run = d.task(4);
  EXPECT_EQ(run.status, 0);
  // A missing USER.ACT is reported on the error stream, yet the exit status stays 0 and the
  // compaction still drops the DELETED record.
  EXPECT_NE(run.err.find("USER.ACT"), std::string::npos);
  EXPECT_EQ(d.read("EMPLOYEE.DAT"), sales);
  // The missing user file is not created.
  EXPECT_FALSE(d.exists("USER.ACT"));
}

TEST(SweeperEmployees, MissingEmployeeFileGetsTheDepartments) {
  Drive d;
  d.write("USER.ACT", joined({userRecord("A", "SALES", 1), userRecord("B", "sales", 2)}));
  d.task(4);
  // SALES and sales are both added, since within one run an added department covers only its own
  // spelling. EMPLOYEE.DAT is created to hold them.
  EXPECT_EQ(d.read("EMPLOYEE.DAT"), pad("SALES", 50) + pad("sales", 50));
}

TEST(SweeperAudit, KeepsTheNewest4001Entries) {
  struct Case {
    int entries;
    int first;  // first entry kept; 0 = file untouched
  };
  // 4000 or fewer entries leave the log untouched. 4001 keeps all of them, and 4500 keeps entries
  // 500 through 4500, which is 4001 entries.
  for (const Case& c : {Case{4000, 0}, Case{4001, 1}, Case{4500, 500}, Case{10, 0}, Case{0, 0}}) {
    SCOPED_TRACE(c.entries);
    Drive d;
    std::string log;
    for (int k = 1; k <= c.entries; ++k) log += auditEntry(k);
    d.write("AUDIT.ACT", log);
    const auto before = d.snapshot();
    const harness::Run run = d.task(6);
    EXPECT_EQ(run.err, "");
    if (c.first == 0) {
      EXPECT_EQ(d.snapshot(), before);
    } else {
      std::string kept;
      for (int k = c.first; k <= c.entries; ++k) kept += auditEntry(k);
      // At 90 bytes an entry, 4001 entries make 360,090 bytes.
      EXPECT_EQ(d.read("AUDIT.ACT").size(), 4001u * 90);
      EXPECT_EQ(d.read("AUDIT.ACT"), kept);
    }
    EXPECT_EQ(d.names(), (std::vector<std::string>{"AUDIT.ACT", "TARVIK.V4"}));
  }
}

TEST(SweeperAudit, PartialNewestEntryIsPadded) {
  Drive d;
  std::string log;
  for (int k = 1; k <= 4500; ++k) log += auditEntry(k);
  // The 50-byte tail counts as an entry (100 > 90), making 4501 entries. The newest 4001 are
  // entries 501 through 4501, the last padded to 90 bytes.
  d.write("AUDIT.ACT", log + auditEntry(4501).substr(0, 50));
  d.task(6);
  std::string kept;
  for (int k = 501; k <= 4500; ++k) kept += auditEntry(k);
  EXPECT_EQ(d.read("AUDIT.ACT"), kept + pad(auditEntry(4501).substr(0, 50), 90));
}

TEST(SweeperAudit, MissingLogStaysMissing) {
  Drive d;
  const harness::Run run = d.task(6);
  EXPECT_EQ(run.err, "");
  // No empty log is created.
  EXPECT_EQ(d.names(), (std::vector<std::string>{"TARVIK.V4"}));
}

TEST(SweeperMail, DeletedEntriesAndUnusedTextsGo) {
  Drive d;
  d.write("MAIL/MAIL.NDX", joined({indexEntry("A", ' ', "2"), indexEntry("B", 'X', "2"), indexEntry("C", ' ', "3")}));
  d.write("MAIL/MAIL.DAT", joined({mailText(1), mailText(2), mailText(3)}));
  const harness::Run run = d.task(2);
  EXPECT_EQ(run.err, "");
  // B's X mark drops it. Text 1 is then unused and goes, and texts 2 and 3 become 1 and 2, which
  // is why A now points at 1 and C at 2.
  EXPECT_EQ(d.read("MAIL/MAIL.NDX"), indexEntry("A", ' ', "1") + indexEntry("C", ' ', "2"));
  EXPECT_EQ(d.read("MAIL/MAIL.DAT"), mailText(2) + mailText(3));
  EXPECT_EQ(d.names("MAIL"), (std::vector<std::string>{"MAIL.DAT", "MAIL.NDX"}));
}

TEST(SweeperMail, SharedTextIsStoredOnce) {
  Drive d;
  d.write("MAIL/MAIL.NDX", joined({indexEntry("A", ' ', "5"), indexEntry("B", ' ', "3"), indexEntry("C", ' ', "5")}));
  std::string texts;
  for (int k = 1; k <= 6; ++k) texts += mailText(k);
  d.write("MAIL/MAIL.DAT", texts);
  d.task(2);
  // A and C share text 5, which is stored once. Kept texts keep their old order, 3 before 5,
  // whatever the order of the entries.
  EXPECT_EQ(d.read("MAIL/MAIL.NDX"),
            indexEntry("A", ' ', "2") + indexEntry("B", ' ', "1") + indexEntry("C", ' ', "2"));
  EXPECT_EQ(d.read("MAIL/MAIL.DAT"), mailText(3) + mailText(5));
}

// Pointers are read as decimal numbers with blanks ignored; one that names no
// text (blank, 0, past the end, a fraction, a sign, other characters) stays.
TEST(SweeperMail, PointerFieldsAreReadAsNumbers) {
  struct Case {
    std::string field, after;
  };
  // Fields that read as 4 are renumbered to 1, including 4.0, 4., 4X and 4-1. Fields naming no
  // text are kept as written: 0, 9 (past five texts), 4.5, -4, X4, a tab and .4.
  const std::vector<Case> cases = {
      {"4", "1"},    {"0004", "1"}, {" 4", "1"},   {"4 ", "1"},   {"+4", "1"},  {"4.0", "1"},
      {"4.", "1"},   {"4X", "1"},   {"4-1", "1"},  {"", ""},      {"0", "0"},   {"9", "9"},
      {"4.5", "4.5"}, {"-4", "-4"}, {"X4", "X4"},  {"9999", "9999"}, {"\t4", "\t4"}, {".4", ".4"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("[" + c.field + "]");
    Drive d;
    d.write("MAIL/MAIL.NDX", indexEntry("A", ' ', c.field));
    std::string texts;
    for (int k = 1; k <= 5; ++k) texts += mailText(k);
    d.write("MAIL/MAIL.DAT", texts);
    d.task(2);
    EXPECT_EQ(d.read("MAIL/MAIL.NDX"), indexEntry("A", ' ', c.after));
    // When the pointer names no text, every text is unused and MAIL.DAT ends up empty.
    EXPECT_EQ(d.read("MAIL/MAIL.DAT"), c.after == "1" ? mailText(4) : "");
  }
  // Blanks inside the field are ignored too: "1 2" is text 12.
  Drive d;
  // The inner blank is dropped, so the field reads as 12 and text 12 becomes text 1.
  d.write("MAIL/MAIL.NDX", indexEntry("A", ' ', "1 2"));
  std::string texts;
  for (int k = 1; k <= 12; ++k) texts += mailText(k);
  d.write("MAIL/MAIL.DAT", texts);
  d.task(2);
  EXPECT_EQ(d.read("MAIL/MAIL.NDX"), indexEntry("A", ' ', "1"));
  EXPECT_EQ(d.read("MAIL/MAIL.DAT"), mailText(12));
}

TEST(SweeperMail, MissingFileTouchesNothing) {
  // With either mail file gone, task 2 changes nothing and reports nothing.
  for (const std::string missing : {"MAIL.NDX", "MAIL.DAT"}) {
    SCOPED_TRACE(missing);
    Drive d;
    d.write("MAIL/MAIL.NDX", joined({indexEntry("A", 'X', "1")}));
    d.write("MAIL/MAIL.DAT", mailText(1));
    fs::remove(d.file("MAIL/" + missing));
    const auto before = d.snapshot();
    const harness::Run run = d.task(2);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(d.snapshot(), before);
  }
  // Without the mail directory the files of \TARVIK are not taken for mail.
  Drive d;
  // With the MAIL directory removed, same-named files in \TARVIK itself are left alone.
  fs::remove_all(d.file("MAIL"));
  d.write("MAIL.NDX", indexEntry("A", 'X', "1"));
  d.write("MAIL.DAT", mailText(1));
  const auto before = d.snapshot();
  d.task(2);
  EXPECT_EQ(d.snapshot(), before);
}

TEST(SweeperMail, PartialLastRecordsArePadded) {
  Drive d;
  const std::string a = indexEntry("A", ' ', "2"), b = indexEntry("B", ' ', "3");
  // The last index entry holds 20 bytes (mark and pointer missing: blank).
  d.write("MAIL/MAIL.NDX", a + b.substr(0, 20) );
  // Texts are 1243 bytes, so 700 bytes (1400 > 1243) are kept. Only entry A points at text 2, so
  // this padded partial text becomes text 1, and text 1 goes.
  d.write("MAIL/MAIL.DAT", mailText(1) + mailText(2).substr(0, 700));
  d.task(2);
  EXPECT_EQ(d.read("MAIL/MAIL.NDX"), indexEntry("A", ' ', "1") + pad(b.substr(0, 20), 31));
  EXPECT_EQ(d.read("MAIL/MAIL.DAT"), pad(mailText(2).substr(0, 700), 1243));
}

}  // namespace
