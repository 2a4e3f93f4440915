// Kills before every state-changing system call of a large compaction,
// each followed by a run that must finish the job; and the order in which
// the new file is flushed, renamed and the directory flushed.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>

#include "tests/durability/procs.h"

namespace {

using namespace durable;

const char* const changing = "write,pwrite64,ftruncate,fallocate,fdatasync,fsync,openat,linkat,link,renameat,"
                             "renameat2,rename,unlinkat,unlink,fchmod,fchown,fsetxattr,setxattr";

struct Call {
  std::string name;
  int ordinal;  // among the calls of that name, from 1
  std::string line;
};

// The calls of the set that a run makes, in order (strace -o file).
std::vector<Call> traceCalls(const fs::path& traceFile) {
  std::vector<Call> calls;
  std::map<std::string, int> seen;
  std::ifstream in(traceFile);
  std::string line;
  const std::regex call(R"(^(?:\d+\s+)?(\w+)\()");
  while (std::getline(in, line)) {
    std::smatch m;
    if (!std::regex_search(line, m, call)) continue;
    calls.push_back({m[1], ++seen[m[1]], line});
  }
  return calls;
}

bool changesState(const Call& c) {
  if (c.name != "openat") return true;
  return c.line.find("O_CREAT") != std::string::npos || c.line.find("O_TMPFILE") != std::string::npos ||
         c.line.find("O_TRUNC") != std::string::npos;
}

std::vector<Call> stateChanges(const Drive& d, const Job& job) {
  harness::TempDir t;
  Child run(command(job.program, job.tail, {"strace", "-f", "-qq", "-o", (t / "trace").string(), "-e",
                                            std::string("trace=") + changing}),
            suiteEnv(d), d.dir());
  EXPECT_EQ(run.wait(), 0) << run.err();
  std::vector<Call> out;
  for (const Call& c : traceCalls(t / "trace"))
    if (changesState(c)) out.push_back(c);
  return out;
}

bool matchesOne(const Drive& d, const std::vector<std::map<std::string, std::string>>& states, const Job& job) {
  for (const auto& state : states) {
    bool all = true;
    for (const auto& [name, bytes] : state) {
      all = all && d.exists(name) && job.normal(d.read(name)) == job.normal(bytes);
    }
    if (all) return true;
  }
  return false;
}

TEST(Killed, BeforeEveryStepTheNextRunFinishesTheJob) {
  if (!haveStrace()) GTEST_SKIP() << "strace is not installed";
  for (const Job& job : jobs()) {
    SCOPED_TRACE(job.name);
    std::vector<Call> calls;
    {
      Drive probe;
      setUp(probe, job);
      calls = stateChanges(probe, job);
      ASSERT_TRUE(matchesOne(probe, {job.after}, job));
    }
    ASSERT_GT(calls.size(), 5u);
    // By default every step except the bulk of the data writes: the first
    // two and the last two writes of a run stand for the rest.
    std::vector<std::size_t> points;
    std::vector<std::size_t> writes;
    for (std::size_t i = 0; i < calls.size(); ++i) {
      if (calls[i].name == "write" || calls[i].name == "pwrite64") writes.push_back(i);
    }
    for (std::size_t i = 0; i < calls.size(); ++i) {
      const auto w = std::find(writes.begin(), writes.end(), i);
      const std::size_t at = static_cast<std::size_t>(w - writes.begin());
      if (std::getenv("TARVIK_STRESS") || w == writes.end() || at < 2 || at + 2 >= writes.size()) points.push_back(i);
    }
    std::printf("%s: %zu state-changing calls, killed before %zu of them\n", job.name.c_str(), calls.size(),
                points.size());
    for (std::size_t i : points) {
      const Call& c = calls[i];
      SCOPED_TRACE("killed before " + c.line);
      Drive d;
      setUp(d, job);
      Child killed(command(job.program, job.tail,
                           {"strace", "-f", "-qq", "-o", "/dev/null", "-e", "trace=" + c.name, "-e",
                            "inject=" + c.name + ":error=EIO:signal=KILL:when=" + std::to_string(c.ordinal)}),
                   suiteEnv(d), d.dir());
      killed.wait();
      // The usual names hold whole files, old or new.
      EXPECT_TRUE(matchesOne(d, job.whole, job)) << "a usual name does not hold a whole file";
      Child again(command(job.program, job.tail), suiteEnv(d), d.dir());
      EXPECT_EQ(again.wait(), 0);
      EXPECT_TRUE(matchesOne(d, {job.after}, job)) << "not finished: " << again.err();
      EXPECT_EQ(entries(d), cleanEntries(job)) << again.err();
    }
  }
}

// The new file reaches the disk before it takes the usual name, and the
// name before the old file goes: a power cut at any moment leaves a whole
// file under the usual name.
TEST(PowerLoss, FlushRenameDirectoryFlushThenTheOldFileGoes) {
  if (!haveStrace()) GTEST_SKIP() << "strace is not installed";
  for (const Job& job : jobs()) {
    SCOPED_TRACE(job.name);
    Drive d;
    setUp(d, job);
    harness::TempDir t;
    Child run(command(job.program, job.tail,
                      {"strace", "-f", "-qq", "-y", "-o", (t / "trace").string(), "-e",
                       "trace=fdatasync,fsync,linkat,renameat,renameat2,rename,unlinkat,unlink"}),
              suiteEnv(d), d.dir());
    ASSERT_EQ(run.wait(), 0) << run.err();
    const std::vector<Call> calls = traceCalls(t / "trace");
    std::string trace;
    for (const Call& c : calls) trace += c.line + "\n";
    SCOPED_TRACE(trace);
    for (const auto& [name, bytes] : job.after) {
      const std::string live = fs::path(name).filename().string();
      std::string dir = (d.dir() / fs::path(name).parent_path()).lexically_normal().string();
      if (dir.ends_with('/')) dir.pop_back();
      // The rename that puts the new file under the usual name.
      const auto renamed = std::find_if(calls.begin(), calls.end(), [&](const Call& c) {
        return c.name.starts_with("rename") && c.line.find("~new\"") != std::string::npos &&
               c.line.find("\"" + live + "\"") != std::string::npos;
      });
      ASSERT_NE(renamed, calls.end()) << live;
      // Before it: the new file got its hidden name from its descriptor
      // after that descriptor was flushed.
      const auto linked = std::find_if(calls.begin(), renamed, [&](const Call& c) {
        return c.name == "linkat" && c.line.find("/proc/self/fd/") != std::string::npos &&
               c.line.find("." + live + "~new") != std::string::npos;
      });
      ASSERT_NE(linked, renamed);
      const std::smatch fd = [&] {
        std::smatch m;
        std::regex_search(linked->line, m, std::regex(R"(/proc/self/fd/(\d+))"));
        return m;
      }();
      const auto flushed = std::find_if(calls.begin(), linked, [&](const Call& c) {
        return c.name == "fdatasync" && c.line.find("fdatasync(" + fd[1].str() + "<") != std::string::npos;
      });
      EXPECT_NE(flushed, linked) << "the new " << live << " is not flushed before it is named";
      // After it: the directory is flushed, and only then is the old file's
      // temporary name removed.
      const auto dirFlushed = std::find_if(renamed, calls.end(), [&](const Call& c) {
        return c.name == "fsync" && c.line.find("<" + dir + ">") != std::string::npos;
      });
      ASSERT_NE(dirFlushed, calls.end()) << "the directory is not flushed after the rename";
      const auto tempGone = std::find_if(calls.begin(), calls.end(), [&](const Call& c) {
        return c.name.starts_with("unlink") && c.line.find("\"" + fs::path(job.temp).filename().string() + "\"") !=
                                                   std::string::npos;
      });
      if (live == fs::path(job.after.begin()->first).filename().string()) {
        ASSERT_NE(tempGone, calls.end());
        EXPECT_GT(tempGone - calls.begin(), dirFlushed - calls.begin());
      }
    }
  }
}

}  // namespace
