// Whole runs of the compaction tasks against `cp` of the same files on the
// same disk in the same run, printed as ratios. Goals: task 3 on 32,767
// users at most 1.5 times cp; task 2 on 9,999 index entries and 9,999 texts
// at most 2 times cp of both files. Task 6 on a log of 1,000,000 entries is
// shown for scale (it copies only the newest 4001 entries).
//
// Every task ends by deleting the old file, which cp never does; on a file
// system mounted with online discard that alone can cost as much as the
// copy, so the time to delete an equal file is shown beside each ratio. Set
// TMPDIR to run on another file system (a tmpfs, say).
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <stdexcept>

#include "tests/sweeper/fixture.h"

namespace {

using namespace sweepertest;
using Clock = std::chrono::steady_clock;

struct Timing {
  double task = 0, cp = 0, rm = 0;  // medians in ms
};

using harness::median;
using harness::msSince;

// Runs cp of the task's files, the deletion of that copy, and the task, in
// turn, `runs` times, each from files on disk (synced, nothing waiting to be
// written), so that load from elsewhere hits all three alike.
Timing measure(int runs, const std::function<void()>& prepare, const std::function<void()>& task,
               const std::function<void()>& copy, const std::function<void()>& remove) {
  std::vector<double> t, c, r;
  for (int i = 0; i < runs; ++i) {
    prepare();
    sync();
    auto start = Clock::now();
    copy();
    c.push_back(msSince(start));
    sync();
    start = Clock::now();
    remove();
    r.push_back(msSince(start));
    sync();
    start = Clock::now();
    task();
    t.push_back(msSince(start));
  }
  return {median(t), median(c), median(r)};
}

struct Bench {
  Drive d;
  std::vector<std::string> env = {"TARVIK_KEYS=", "TARVIK_DRIVES=C=" + d.root().string(),
                                  "TARVIK_SCREEN=" + (d.root() / "screen").string(), "PATH=/usr/bin:/bin"};
  void sweeper(const std::string& tail) {
    harness::runOrThrow({.argv = {harness::binary("sweeper").string(), tail}, .env = env, .cwd = d.dir()});
  }
  void cp(const std::vector<std::string>& names) {
    fs::create_directories(d.root() / "copy");
    std::vector<std::string> args{"cp"};
    for (const auto& n : names) args.push_back(d.file(n).string());
    args.push_back((d.root() / "copy").string());
    harness::runOrThrow({.argv = args, .env = env});
  }
  void dropCopy() { fs::remove_all(d.root() / "copy"); }
};

void report(const char* what, const Timing& t, const char* goal) {
  std::printf("%-44s %7.1f ms  cp %6.1f ms  ratio %5.2f %-14s| deleting the old files alone %5.1f ms, "
              "ratio without it %5.2f\n",
              what, t.task, t.cp, t.task / t.cp, goal, t.rm, (t.task - t.rm) / t.cp);
  std::fflush(stdout);
}

void users() {
  Bench b;
  std::string file;
  for (int k = 1; k <= 32767; ++k) file += userRecord(k % 10 ? "USER " + std::to_string(k) : "DELETED", "SALES", k);
  const Timing t = measure(
      9, [&] { b.d.write("USER.ACT", file); b.dropCopy(); }, [&] { b.sweeper("*3"); }, [&] { b.cp({"USER.ACT"}); },
      [&] { fs::remove(b.d.root() / "copy" / "USER.ACT"); });
  if (b.d.read("USER.ACT").size() != static_cast<std::size_t>(32767 - 3276) * userLen)
    throw std::runtime_error("task 3 gave the wrong size");
  report("task 3, USER.ACT of 32,767 users", t, "(goal <= 1.5)");
}

void mail() {
  Bench b;
  std::string ndx, dat;
  for (int k = 1; k <= 9999; ++k) {
    ndx += indexEntry("ENTRY " + std::to_string(k), k % 10 ? ' ' : 'X', std::to_string(k % 7 ? k : k - 1));
    dat += mailText(k);
  }
  const Timing t = measure(
      9,
      [&] {
        b.d.write("MAIL/MAIL.NDX", ndx);
        b.d.write("MAIL/MAIL.DAT", dat);
        b.dropCopy();
      },
      [&] { b.sweeper("*2"); }, [&] { b.cp({"MAIL/MAIL.NDX", "MAIL/MAIL.DAT"}); },
      [&] { fs::remove(b.d.root() / "copy" / "MAIL.NDX"); fs::remove(b.d.root() / "copy" / "MAIL.DAT"); });
  report("task 2, 9,999 index entries and 9,999 texts", t, "(goal <= 2)");
}

void audit() {
  Bench b;
  std::string log;
  log.reserve(90'000'000);
  for (int k = 1; k <= 1'000'000; ++k) log += auditEntry(k);
  const Timing t = measure(
      5, [&] { b.d.write("AUDIT.ACT", log); b.dropCopy(); }, [&] { b.sweeper("*6"); }, [&] { b.cp({"AUDIT.ACT"}); },
      [&] { fs::remove(b.d.root() / "copy" / "AUDIT.ACT"); });
  if (b.d.read("AUDIT.ACT").size() != 4001u * auditLen) throw std::runtime_error("task 6 gave the wrong size");
  report("task 6, AUDIT.ACT of 1,000,000 entries", t, "");
}

}  // namespace

int main() {
  try {
    users();
    mail();
    audit();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
