// Each compaction on its largest file, as a whole run, against what any
// safe rewrite of the same bytes costs at least: `cp` of the file, `sync`
// of the copy and its directory, `rm` of the original. Printed as ratios in
// one run; the goal is at most 1.1. Set TMPDIR to run on another file
// system; TARVIK_BENCH_RUNS sets the runs per case (default 7, medians).
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "tests/durability/procs.h"

namespace {

using namespace durable;
using Clock = std::chrono::steady_clock;

using harness::median;
using harness::msSince;

void run(std::vector<std::string> argv, const Drive& d) {
  Child child(std::move(argv), suiteEnv(d), d.dir());
  if (child.wait() != 0) throw std::runtime_error("a run failed: " + child.err());
}

struct Case {
  std::string what;
  std::string program, tail;
  std::map<std::string, std::string> files;  // relative to \TARVIK
  std::size_t expectedSize;                  // of the first file afterwards
};

void measure(const Case& c, int runs) {
  Drive d;
  std::vector<double> job, ref;
  for (int i = 0; i < runs; ++i) {
    // The reference: every file copied, the copies and their directory
    // flushed, the originals removed.
    for (const auto& [name, bytes] : c.files) d.write(name, bytes);
    sync();
    auto start = Clock::now();
    std::vector<std::string> syncArgs{"sync"};
    for (const auto& [name, bytes] : c.files) {
      run({"cp", d.file(name).string(), d.file(name).string() + ".copy"}, d);
      syncArgs.push_back(d.file(name).string() + ".copy");
    }
    syncArgs.push_back(d.file(c.files.begin()->first).parent_path().string());
    run(syncArgs, d);
    std::vector<std::string> rmArgs{"rm"};
    for (const auto& [name, bytes] : c.files) rmArgs.push_back(d.file(name).string());
    run(rmArgs, d);
    ref.push_back(msSince(start));
    for (const auto& [name, bytes] : c.files) fs::remove(d.file(name).string() + ".copy");

    for (const auto& [name, bytes] : c.files) d.write(name, bytes);
    sync();
    start = Clock::now();
    run(command(c.program, c.tail), d);
    job.push_back(msSince(start));
    if (d.read(c.files.begin()->first).size() != c.expectedSize) throw std::runtime_error(c.what + ": wrong size");
  }
  const double j = median(job), r = median(ref);
  std::printf("%-46s %8.1f ms   cp+sync+rm %8.1f ms   ratio %5.2f (goal <= 1.10)\n", c.what.c_str(), j, r, j / r);
  std::fflush(stdout);
}

}  // namespace

int main() {
  try {
    const int runs = std::getenv("TARVIK_BENCH_RUNS") ? std::atoi(std::getenv("TARVIK_BENCH_RUNS")) : 7;
    std::string userFile;
    for (int k = 1; k <= 32767; ++k)
      userFile += sweepertest::userRecord(k % 10 ? "USER " + std::to_string(k) : "DELETED", "SALES", k);
    const std::size_t keptUsers = (32767 - 3276) * sweepertest::userLen;
    std::string employees, accounts, log, ndx, dat;
    for (int k = 1; k <= 500000; ++k) {
      employees += sweepertest::employeeRecord(k % 10 ? "SALES" : "DELETED", k);
      accounts += sweepertest::accountRecord(k % 10 ? "CASH" : "DELETED", k);
    }
    log.reserve(90'000'000);
    for (int k = 1; k <= 1'000'000; ++k) log += sweepertest::auditEntry(k);
    for (int k = 1; k <= 9999; ++k) {
      ndx += sweepertest::indexEntry("ENTRY " + std::to_string(k), k % 10 ? ' ' : 'X', std::to_string(k));
      dat += sweepertest::mailText(k);
    }
    const std::vector<Case> cases = {
        {"roster *4, USER.ACT of 32,767 users", "roster", "*4", {{"USER.ACT", userFile}}, keptUsers},
        {"sweeper *3, USER.ACT of 32,767 users", "sweeper", "*3", {{"USER.ACT", userFile}}, keptUsers},
        {"sweeper *4, EMPLOYEE.DAT of 500,000 records", "sweeper", "*4",
         {{"EMPLOYEE.DAT", employees}}, 450000 * sweepertest::employeeLen},
        {"sweeper *5, ACCOUNT.DAT of 500,000 records", "sweeper", "*5", {{"ACCOUNT.DAT", accounts}},
         450000 * sweepertest::accountLen},
        {"sweeper *2, 9,999 index entries, 9,999 texts", "sweeper", "*2",
         {{"MAIL/MAIL.DAT", dat}, {"MAIL/MAIL.NDX", ndx}}, 9000 * sweepertest::textLen},
        {"sweeper *6, AUDIT.ACT of 1,000,000 entries", "sweeper", "*6", {{"AUDIT.ACT", log}}, 4001 * 90},
    };
    for (const Case& c : cases) measure(c, runs);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
