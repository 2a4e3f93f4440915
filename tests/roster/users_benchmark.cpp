// The user list on a full USER.ACT (32,767 users): `roster *2` showing the
// list and moving to its end, as whole runs, against `cp` of the same file;
// and the bytes a terminal gets for one move of the highlight.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <stdexcept>

#include "tests/roster/fixture.h"

namespace {

using rostertest::Drive;

const std::string& userFile() {
  static const std::string file = rostertest::manyUsers(32767);
  return file;
}

using harness::median;
using harness::msSince;

double cpMs = 0, listMs = 0, moveBytes = 0, endBytes = 0;

void BM_UserListVsCp(benchmark::State& state) {
  Drive d;
  d.write("USER.ACT", userFile());
  const std::string act = d.file("USER.ACT").string(), copy = d.file("COPY.ACT").string();
  const std::vector<std::string> env = {"TARVIK_KEYS={End}{Esc}", "TARVIK_DRIVES=C=" + d.root().string(),
                                        "TARVIK_SCREEN=" + (d.dir() / "SCREEN").string()};
  const std::string roster = harness::binary("roster").string();
  std::vector<double> cpTimes, listTimes;
  for (auto _ : state) {
    std::filesystem::remove(copy);
    auto t0 = std::chrono::steady_clock::now();
    harness::runOrThrow({.argv = {"cp", act, copy}});
    cpTimes.push_back(msSince(t0));

    t0 = std::chrono::steady_clock::now();
    harness::runOrThrow({.argv = {roster, "*2"}, .env = env, .cwd = d.dir()});
    listTimes.push_back(msSince(t0));
    state.SetIterationTime(listTimes.back() / 1000);
  }
  if (d.read("USER.ACT") != userFile()) state.SkipWithError("the list changed the file");
  cpMs = median(cpTimes);
  listMs = median(listTimes);
  state.counters["cp_ms"] = cpMs;
  state.counters["list_ms"] = listMs;
  state.counters["ratio"] = listMs / cpMs;
}
BENCHMARK(BM_UserListVsCp)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(15);

// Reads what the terminal gets until it has been quiet for quietMs.
std::size_t drain(int master, int quietMs) { return harness::readUntilQuiet(master, quietMs); }

// `roster *2` on a pseudo terminal of 80 x 25: bytes sent for a Down, and
// for End (the list scrolls to its last page).
void BM_TerminalBytesPerMove(benchmark::State& state) {
  Drive d;
  d.write("USER.ACT", userFile());
  for (auto _ : state) {
    const harness::Pty pty = harness::openPty(25, 80);
    if (pty.master < 0) {
      state.SkipWithError("no pseudo terminal");
      return;
    }
    const int master = pty.master;
    const pid_t pid = harness::spawn({.argv = {harness::binary("roster").string(), "*2"},
                                      .env = harness::envWith({{"TARVIK_KEYS", std::nullopt},
                                                               {"TARVIK_SCREEN", std::nullopt},
                                                               {"TARVIK_DRIVES", "C=" + d.root().string()},
                                                               {"TERM", "xterm-256color"},
                                                               {"LANG", "C.UTF-8"}}),
                                      .cwd = d.dir(),
                                      .terminal = pty.slave});
    drain(master, 1000);  // the background, the bars and the list
    std::size_t downs = 0;
    const int moves = 10;
    for (int i = 0; i < moves; ++i) {
      if (::write(master, "\x1b[B", 3) != 3) break;
      downs += drain(master, 300);
    }
    if (::write(master, "\x1b[F", 3) == 3) endBytes = static_cast<double>(drain(master, 300));
    if (::write(master, "\x1b", 1) == 1) drain(master, 500);
    int status = 0;
    for (int i = 0; i < 100 && waitpid(pid, &status, WNOHANG) == 0; ++i) drain(master, 50);
    close(master);
    moveBytes = static_cast<double>(downs) / moves;
    state.counters["bytes_per_down"] = moveBytes;
    state.counters["bytes_for_end"] = endBytes;
  }
}
BENCHMARK(BM_TerminalBytesPerMove)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  userFile();
  benchmark::RunSpecifiedBenchmarks();
  if (cpMs > 0)
    std::printf("User list of 32,767 moved to its end / cp (medians): %.1f ms / %.1f ms = %.2f (goal: at most 3)\n",
                listMs, cpMs, listMs / cpMs);
  std::printf("Terminal bytes: %.0f per Down, %.0f for End\n", moveBytes, endBytes);
  benchmark::Shutdown();
  return 0;
}
