// Compaction of a USER.ACT of 32,767 records (every tenth deleted) by
// `roster *4`, against `cp` of the same file on the same disk, both as whole
// runs. Prints the ratio; the goal is at most 1.5.
#include <spawn.h>
#include <sys/wait.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <stdexcept>

#include "tests/roster/fixture.h"

extern char** environ;

namespace {

using rostertest::Drive;

const std::string& userFile() {
  static const std::string file = [] {
    std::string f;
    for (int n = 1; n <= 32767; ++n)
      f += n % 10 == 0 ? rostertest::deletedRecord(n) : rostertest::userRecord("USER " + std::to_string(n), n);
    return f;
  }();
  return file;
}

void runWait(const std::vector<std::string>& args, const std::vector<std::string>& env, const std::string& cwd) {
  std::vector<std::string> a = args, e = env;
  std::vector<char*> argv, envp;
  for (auto& s : a) argv.push_back(s.data());
  argv.push_back(nullptr);
  for (auto& s : e) envp.push_back(s.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.empty() ? environ : envp.data()) != 0)
    throw std::runtime_error("cannot start " + args[0]);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error(args[0] + " failed");
}

void BM_Cp(benchmark::State& state) {
  Drive d;
  d.write("USER.ACT", userFile());
  const std::string src = d.file("USER.ACT").string(), dst = d.file("COPY.ACT").string();
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove(dst);
    state.ResumeTiming();
    runWait({"cp", src, dst}, {}, "");
  }
}

void BM_Packuser(benchmark::State& state) {
  Drive d;
  const std::vector<std::string> env = {"TARVIK_KEYS=", "TARVIK_DRIVES=C=" + d.dir().parent_path().string(),
                                        "TARVIK_SCREEN=" + (d.dir() / "SCREEN").string()};
  const std::string roster = harness::binary("roster").string();
  for (auto _ : state) {
    state.PauseTiming();
    d.write("USER.ACT", userFile());
    state.ResumeTiming();
    runWait({roster, "*4"}, env, d.dir().string());
  }
  if (d.read("USER.ACT").size() != static_cast<std::size_t>(32767 - 3276) * 1089)
    state.SkipWithError("compaction gave the wrong size");
}

BENCHMARK(BM_Cp)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_Packuser)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

// Keeps the console output and remembers the time per run of each benchmark.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) times[r.benchmark_name()] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  userFile();
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  double cp = 0, pack = 0;
  for (const auto& [name, t] : reporter.times) {
    if (name.rfind("BM_Cp", 0) == 0) cp = t;
    if (name.rfind("BM_Packuser", 0) == 0) pack = t;
  }
  if (cp > 0 && pack > 0)
    std::printf("PACKUSER / cp on 32,767 records: %.3f ms / %.3f ms = %.2f (goal: at most 1.5)\n", pack, cp,
                pack / cp);
  benchmark::Shutdown();
  return 0;
}
