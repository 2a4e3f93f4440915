// Compaction of a USER.ACT of 32,767 records (every tenth deleted) by
// `roster *4`, against `cp` of the same file on the same disk, both as whole
// runs. Prints the ratio; the goal is at most 1.5.
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <algorithm>
#include <chrono>
#include <stdexcept>

#include "tests/roster/fixture.h"

namespace {

using rostertest::Drive;

const std::string& userFile() {
  static const std::string file = rostertest::manyUsers(32767, 10);
  return file;
}

using harness::median;
using harness::msSince;

double cpMs = 0, packMs = 0;

// Each iteration copies the file with cp and compacts it with roster, from
// the same starting point (a freshly written, synced file), so that the
// machine's other load and the disk's writeback weigh on both alike.
void BM_PackuserVsCp(benchmark::State& state) {
  Drive d;
  const std::string act = d.file("USER.ACT").string(), copy = d.file("COPY.ACT").string();
  const std::vector<std::string> env = {"TARVIK_KEYS=", "TARVIK_DRIVES=C=" + d.dir().parent_path().string(),
                                        "TARVIK_SCREEN=" + (d.dir() / "SCREEN").string()};
  const std::string roster = harness::binary("roster").string();
  std::vector<double> cpTimes, packTimes;
  for (auto _ : state) {
    std::filesystem::remove(copy);
    d.write("USER.ACT", userFile());
    sync();
    auto t0 = std::chrono::steady_clock::now();
    harness::runOrThrow({.argv = {"cp", act, copy}});
    cpTimes.push_back(msSince(t0));

    std::filesystem::remove(copy);
    d.write("USER.ACT", userFile());
    sync();
    t0 = std::chrono::steady_clock::now();
    harness::runOrThrow({.argv = {roster, "*4"}, .env = env, .cwd = d.dir()});
    packTimes.push_back(msSince(t0));
    state.SetIterationTime(packTimes.back() / 1000);
  }
  if (d.read("USER.ACT").size() != static_cast<std::size_t>(32767 - 3276) * 1089)
    state.SkipWithError("compaction gave the wrong size");
  cpMs = median(cpTimes);
  packMs = median(packTimes);
  state.counters["cp_ms"] = cpMs;
  state.counters["packuser_ms"] = packMs;
  state.counters["ratio"] = packMs / cpMs;
}

BENCHMARK(BM_PackuserVsCp)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(25);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  userFile();
  benchmark::RunSpecifiedBenchmarks();
  if (cpMs > 0)
    std::printf("PACKUSER / cp on 32,767 records (medians): %.1f ms / %.1f ms = %.2f (goal: at most 1.5)\n", packMs,
                cpMs, packMs / cpMs);
  benchmark::Shutdown();
  return 0;
}
