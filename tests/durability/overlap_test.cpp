// Compactions of one file that overlap, the first slowed down at each of
// its steps: the second waits for the first and then works on its result.
#include <gtest/gtest.h>

#include "tests/durability/procs.h"

namespace {

using namespace durable;

// strace delays each of these calls in the first compaction, which widens the window in which the
// second one starts.
const char* const slowSteps = "write,linkat,renameat,renameat2,unlinkat,fdatasync,fsync";

// firstTemp is the name whose appearance shows that the first run holds the lock. firstDoes and
// secondDoes give the expected contents each compaction makes from its input.
struct Overlap {
  std::string firstProgram, firstTail, firstTemp;
  std::string secondProgram, secondTail;
  std::function<std::string(const std::string&)> firstDoes, secondDoes;
};

TEST(Overlap, SecondCompactionWaitsForTheFirst) {
  if (!haveStrace()) GTEST_SKIP() << "strace is not installed";
  // Three thousand users, with every third one deleted.
  const std::string start = users(3000);
  // The cases cover all four pairings of roster *4 and sweeper *3.
  const std::vector<Overlap> cases = {
      {"roster", "*4", "USER.BAK", "roster", "*4", rosterPacked, rosterPacked},
      {"roster", "*4", "USER.BAK", "sweeper", "*3", rosterPacked, sweeperPacked},
      {"sweeper", "*3", "USER.$$$", "roster", "*4", sweeperPacked, rosterPacked},
      {"sweeper", "*3", "USER.$$$", "sweeper", "*3", sweeperPacked, sweeperPacked},
  };
  // One round normally, ten when TARVIK_STRESS is set.
  const int n = rounds(1, 10);
  for (const Overlap& c : cases) {
    for (int round = 0; round < n; ++round) {
      SCOPED_TRACE(c.firstProgram + " " + c.firstTail + " then " + c.secondProgram + " " + c.secondTail);
      Drive d;
      d.write("USER.ACT", start);
      // delay_enter=30000 holds each traced call for 30 ms before it enters the kernel.
      Child first(command(c.firstProgram, c.firstTail,
                          {"strace", "-f", "-qq", "-o", "/dev/null", "-e", std::string("trace=") + slowSteps, "-e",
                           std::string("inject=") + slowSteps + ":delay_enter=30000"}),
                  suiteEnv(d), d.dir());
      // The first holds the lock once its temporary name is there.
      for (int i = 0; i < 2000 && !d.exists(c.firstTemp) && first.running(); ++i) usleep(5000);
      // This fails if the first run exited before its temporary name appeared, or if 2000 × 5 ms =
      // 10 s passed without it appearing.
      ASSERT_TRUE(d.exists(c.firstTemp)) << first.err();
      Child second(command(c.secondProgram, c.secondTail), suiteEnv(d), d.dir());
      EXPECT_EQ(second.wait(), 0);
      EXPECT_EQ(first.wait(), 0);
      // The waiting note shows that the second run really overlapped the first instead of starting
      // after it.
      EXPECT_NE(second.err().find("USER.ACT is in use by another program; waiting for it"), std::string::npos)
          << second.err();
      // The second run's transform applied to the first run's result shows that it read the
      // finished file, not the starting one.
      EXPECT_TRUE(d.read("USER.ACT") == c.secondDoes(c.firstDoes(start))) << first.err() << second.err();
      // No temporary or hidden names remain after both runs.
      EXPECT_EQ(entries(d), (std::vector<std::string>{"MAIL", "TARVIK.V4", "USER.ACT"}));
    }
  }
}

}  // namespace
