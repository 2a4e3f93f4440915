// Each task against a small model of its rules, written straight from the
// rules (the mail model reads the new index once per text, as the rules
// describe), on random files: deleted marks, partial last records, shared
// and dangling mail pointers, pointer fields that are not plain numbers.
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <random>
#include <regex>

#include "tests/sweeper/fixture.h"

namespace {

using namespace sweepertest;

// Records as the tasks count and read them: size / length rounded to the
// nearest whole number (halves to even), the last one blank-padded.
std::vector<std::string> records(const std::string& bytes, std::size_t len) {
  // Round to nearest makes nearbyint round halves to even. With records of 100 bytes, 150 bytes
  // gives 1.5, so 2 records with the second padded from 50 bytes; 250 bytes gives 2.5, so 2
  // records with the last 50 bytes dropped; 49 bytes gives 0 records.
  std::fesetround(FE_TONEAREST);
  const auto n = static_cast<std::size_t>(std::nearbyint(static_cast<double>(bytes.size()) / static_cast<double>(len)));
  std::vector<std::string> out;
  // std::min keeps the substr start within the string when rounding up adds a record; substr
  // throws on a start past the end.
  for (std::size_t k = 0; k < n; ++k) out.push_back(pad(bytes.substr(std::min(bytes.size(), k * len), len), len));
  return out;
}

// Only the first seven bytes count: "DELETEDX" counts as deleted, while "deleted" and " DELETED"
// do not.
bool startsDeleted(const std::string& r) { return r.compare(0, 7, "DELETED") == 0; }

// Only ASCII letters are changed.
std::string upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return s;
}

std::string modelUsers(const std::string& file) {
  std::string out;
  for (const auto& r : records(file, userLen))
    if (!startsDeleted(r) && r.substr(0, 25) != std::string(25, ' ')) out += r;
  return out;
}

std::string modelAccounts(const std::string& file) {
  std::string out;
  for (const auto& r : records(file, accountLen))
    if (!startsDeleted(r)) out += r;
  return out;
}

// Keeps every employee that is not deleted and marks each user whose department, bytes 25 to 34,
// matches an employee's first 10 bytes, ignoring case. Then for each unmarked user it adds one
// employee record of that department, marking every user with exactly the same department, so each
// spelling is added once.
std::string modelEmployees(const std::string& employees, const std::string& users) {
  std::vector<std::string> dept;
  std::vector<bool> marked;
  for (const auto& u : records(users, userLen)) {
    dept.push_back(u.substr(25, 10));
    marked.push_back(false);
  }
  std::string out;
  for (const auto& e : records(employees, employeeLen)) {
    if (startsDeleted(e)) continue;
    out += e;
    for (std::size_t i = 0; i < dept.size(); ++i)
      if (upper(dept[i]) == upper(e.substr(0, 10))) marked[i] = true;
  }
  for (std::size_t i = 0; i < dept.size(); ++i) {
    if (marked[i]) continue;
    const std::string d = dept[i];
    // 10 department bytes and 40 blanks make one employeeLen record.
    out += d + std::string(40, ' ');
    for (std::size_t k = 0; k < dept.size(); ++k)
      if (dept[k] == d) marked[k] = true;
  }
  return out;
}

std::string modelAudit(const std::string& file) {
  const auto r = records(file, auditLen);
  // Up to 4000 records, the file is kept byte for byte, a partial tail included.
  if (r.size() <= 4000) return file;
  std::string out;
  // Keeps the last 4001 records; for 4010 records it starts at index 9, and a padded partial
  // record is the last.
  for (std::size_t k = r.size() - 4001; k < r.size(); ++k) out += r[k];
  return out;
}

// The pointer field read as a decimal number, blanks ignored.
double pointerValue(const std::string& entry) {
  std::string f;
  for (char c : entry.substr(27, 4))
    if (c != ' ') f += c;
  static const std::regex number(R"(^[+-]?([0-9]+\.?[0-9]*|\.[0-9]+))");
  std::smatch m;
  return std::regex_search(f, m, number) ? std::stod(m.str()) : 0.0;
}

std::pair<std::string, std::string> modelMail(const std::string& ndx, const std::string& dat) {
  std::vector<std::string> index;
  for (const auto& e : records(ndx, indexLen))
    if (e[25] != 'X') index.push_back(e);
  const auto texts = records(dat, textLen);
  std::string newDat;
  std::size_t written = 0;
  // Texts are taken in file order. A text is copied only when an entry points at it, and every
  // entry pointing at it gets the text's new number. Dangling pointers stay unchanged.
  for (std::size_t d = 1; d <= texts.size(); ++d) {
    bool done = false;
    std::size_t number = 0;
    for (auto& entry : index) {
      if (pointerValue(entry) != static_cast<double>(d)) continue;
      if (!done) {
        newDat += texts[d - 1];
        number = ++written;
        done = true;
      }
      // The new number never exceeds d, so a rewritten entry cannot match a later text.
      entry.replace(27, 4, pad(std::to_string(number), 4));
    }
  }
  return {joined(index), newDat};
}

class Random {
 public:
  explicit Random(unsigned seed) : gen_(seed) {}
  // Uniform over 0 to n-1; n must be at least 1.
  int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(gen_); }
  template <class T>
  const T& pick(const std::vector<T>& v) { return v[static_cast<std::size_t>(below(static_cast<int>(v.size())))]; }
  // Random records plus, sometimes, part of one more.
  template <class Make>
  std::string file(int most, std::size_t len, Make make) {
    std::string s;
    const int n = below(most + 1);
    for (int k = 0; k < n; ++k) s += make(k);
    // Half the time a prefix of one more record is added, shorter than len and possibly empty,
    // which exercises the rounding in records().
    if (below(2)) s += make(n).substr(0, static_cast<std::size_t>(below(static_cast<int>(len))));
    return s;
  }

 private:
  std::mt19937 gen_;
};

// Near misses of DELETED, as the first seven bytes and case decide.
const std::vector<std::string> heads = {"DELETED", "DELETEDX", "deleted", "", " DELETED", "DELETE", "ANN", "Bob"};
const std::vector<std::string> depts = {"SALES", "Sales", "sales", "STOCK", "Stock", "", "ADMIN", "DELETED"};

TEST(SweeperModel, UsersAccountsEmployees) {
  Random rnd(1);
  for (int round = 0; round < 25; ++round) {
    SCOPED_TRACE(round);
    Drive d;
    const std::string users = rnd.file(12, userLen, [&](int k) { return userRecord(rnd.pick(heads), rnd.pick(depts), k); });
    const std::string accounts = rnd.file(12, accountLen, [&](int k) { return accountRecord(rnd.pick(heads), k); });
    const std::string employees = rnd.file(8, employeeLen, [&](int k) {
      return employeeRecord(rnd.below(3) ? rnd.pick(depts) : rnd.pick(heads), k);
    });
    d.write("USER.ACT", users);
    d.write("ACCOUNT.DAT", accounts);
    d.write("EMPLOYEE.DAT", employees);
    // Task 4 runs before task 3, so the employee model sees all users, deleted ones too; task 4
    // must leave USER.ACT unchanged.
    d.task(4);
    EXPECT_EQ(d.read("EMPLOYEE.DAT"), modelEmployees(employees, users));
    EXPECT_EQ(d.read("USER.ACT"), users);
    d.task(3);
    EXPECT_EQ(d.read("USER.ACT"), modelUsers(users));
    d.task(5);
    EXPECT_EQ(d.read("ACCOUNT.DAT"), modelAccounts(accounts));
    // No temporary file is left beside the data files.
    EXPECT_EQ(d.names(), (std::vector<std::string>{"ACCOUNT.DAT", "EMPLOYEE.DAT", "TARVIK.V4", "USER.ACT"}));
  }
}

TEST(SweeperModel, Audit) {
  Random rnd(2);
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE(round);
    Drive d;
    std::string log;
    // 3995 to 4006 entries straddle the 4000 limit, and a partial entry may round up to one more
    // record.
    const int n = 3995 + rnd.below(12);
    for (int k = 1; k <= n; ++k) log += auditEntry(k);
    if (rnd.below(2)) log += auditEntry(n + 1).substr(0, static_cast<std::size_t>(rnd.below(90)));
    d.write("AUDIT.ACT", log);
    d.task(6);
    EXPECT_EQ(d.read("AUDIT.ACT"), modelAudit(log));
    EXPECT_EQ(d.names(), (std::vector<std::string>{"AUDIT.ACT", "TARVIK.V4"}));
  }
}

TEST(SweeperModel, Mail) {
  Random rnd(3);
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    Drive d;
    const int texts = rnd.below(12);
    auto pointer = [&]() -> std::string {
      // Up to texts + 3, so some pointers go past the last text.
      const std::string n = std::to_string(1 + rnd.below(texts + 3));  // some dangle
      switch (rnd.below(12)) {
        case 0: return "";
        case 1: return "0";
        case 2: return "0" + n;
        case 3: return " " + n;
        case 4: return "+" + n;
        case 5: return n + ".0";
        case 6: return n + ".5";
        case 7: return n + "X";
        case 8: return "X" + n;
        case 9: return n.size() == 1 ? "1 " + n : n;  // a blank inside
        default: return n;
      }
    };
    const std::string ndx = rnd.file(14, indexLen, [&](int k) {
      // Marks are mostly blank, otherwise 'X' or a lowercase 'x' that is kept.
      return indexEntry("ENTRY " + std::to_string(k), rnd.below(3) ? ' ' : (rnd.below(4) ? 'X' : 'x'), pointer());
    });
    const std::string dat = rnd.file(texts, textLen, [&](int k) { return mailText(k + 1); });
    d.write("MAIL/MAIL.NDX", ndx);
    d.write("MAIL/MAIL.DAT", dat);
    d.task(2);
    const auto [newNdx, newDat] = modelMail(ndx, dat);
    EXPECT_EQ(d.read("MAIL/MAIL.NDX"), newNdx);
    EXPECT_EQ(d.read("MAIL/MAIL.DAT"), newDat);
    EXPECT_EQ(d.names("MAIL"), (std::vector<std::string>{"MAIL.DAT", "MAIL.NDX"}));
  }
}

// Counts past 16 bits: 70,000 index entries. And texts past 9,999, which a
// four-character pointer cannot reach: they go like any unused text.
TEST(SweeperModel, LargeMailFiles) {
  Drive d;
  std::string ndx, dat;
  for (int k = 1; k <= 70000; ++k) {
    // Every fifth entry is deleted; each other entry points at 1, 2, or, for multiples of 3, 9999.
    ndx += indexEntry("E" + std::to_string(k), k % 5 ? ' ' : 'X', std::to_string(k % 3 ? k % 3 : 9999));
  }
  for (int k = 1; k <= 10002; ++k) dat += mailText(k);
  d.write("MAIL/MAIL.NDX", ndx);
  d.write("MAIL/MAIL.DAT", dat);
  d.task(2);
  std::string expNdx;
  for (int k = 1; k <= 70000; ++k) {
    // Texts 1, 2 and 9999 are kept, in that order, so 9999 becomes 3; texts 3 to 9998 and 10000 to
    // 10002 are dropped.
    if (k % 5) expNdx += indexEntry("E" + std::to_string(k), ' ', std::to_string(k % 3 ? k % 3 : 3));
  }
  EXPECT_EQ(d.read("MAIL/MAIL.NDX"), expNdx);
  EXPECT_EQ(d.read("MAIL/MAIL.DAT"), mailText(1) + mailText(2) + mailText(9999));
}

}  // namespace
