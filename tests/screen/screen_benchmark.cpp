// Terminal costs: bytes sent for moving a pick-list highlight and for a
// full repaint, and the CPU time of a program that waits 5 s for a key.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/pc/pc.h"
#include "platform/pc/render.h"
#include "platform/pc/testing.h"
#include "support/screen.h"
#include "tests/common/harness.h"

namespace {

namespace pc = platform::pc;

// A pick list as the programs draw it: a framed window of 15 lines of 40
// characters over a shaded background, the highlight on line `cur`.
void drawList(int cur) {
  for (std::int16_t row = 3; row <= 19; ++row) {
    const char edge = row == 3 ? '\xC9' : row == 19 ? '\xC8' : '\xBA';
    const char fill = row == 3 || row == 19 ? '\xCD' : ' ';
    const char end = row == 3 ? '\xBB' : row == 19 ? '\xBC' : '\xBA';
    PRINTAT(std::string(1, edge) + std::string(42, fill) + std::string(1, end), row, 18, 0x1F, 0, 1);
  }
  for (int i = 1; i <= 15; ++i) {
    std::string item = " User number " + std::to_string(i);
    item.resize(42, ' ');
    PRINTAT(item, static_cast<std::int16_t>(3 + i), 19, i == cur ? 0x70 : 0x1F, 0, 1);
  }
  for (std::int16_t row = 5; row <= 17; ++row) PRINTAT("\xB0", row, 61, row == 4 + cur ? 0x70 : 0x1F, 0, 1);
}

pc::Frame frame() {
  pc::Frame f;
  f.cells = pc::visiblePage().data();
  return f;
}

void HighlightMove(benchmark::State& state) {
  platform::pctest::reset("");
  for (std::int16_t row = 1; row <= 25; ++row) PRINTAT(std::string(80, '\xB1'), row, 1, 0x17, 0, 1);
  std::vector<char> buffer(1 << 16);
  pc::Renderer renderer;
  pc::Out out(buffer.data(), buffer.size());
  drawList(1);
  renderer.render(frame(), out);
  const double full = static_cast<double>(out.size());
  std::size_t bytes = 0, moves = 0;
  int cur = 1;
  for (auto _ : state) {
    cur = cur % 15 + 1;
    drawList(cur);  // the whole list is written again; only changes go out
    out.clear();
    renderer.render(frame(), out);
    bytes += out.size();
    ++moves;
  }
  state.counters["bytes_per_move"] = static_cast<double>(bytes) / static_cast<double>(moves);
  state.counters["full_repaint_bytes"] = full;
}
BENCHMARK(HighlightMove);

void FullRepaint(benchmark::State& state) {
  platform::pctest::reset("");
  for (std::int16_t row = 1; row <= 25; ++row) PRINTAT(std::string(80, '\xB1'), row, 1, 0x17, 0, 1);
  drawList(1);
  std::vector<char> buffer(1 << 16);
  pc::Renderer renderer;
  pc::Out out(buffer.data(), buffer.size());
  for (auto _ : state) {
    renderer.invalidate();
    out.clear();
    renderer.render(frame(), out);
    benchmark::DoNotOptimize(out.size());
  }
  state.counters["bytes"] = static_cast<double>(out.size());
}
BENCHMARK(FullRepaint);

// The demo program on a pseudo terminal, waiting 5 s for a key.
void WaitForKeyCpu(benchmark::State& state) {
  for (auto _ : state) {
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
      state.SkipWithError("no pseudo terminal");
      return;
    }
    const std::string slave = ptsname(master);
    const std::string demo = harness::binary("screen_demo").string();
    const pid_t pid = fork();
    if (pid == 0) {
      setsid();
      const int fd = open(slave.c_str(), O_RDWR);
      if (fd < 0) _exit(127);
      dup2(fd, 0);
      dup2(fd, 1);
      dup2(fd, 2);
      unsetenv("TARVIK_KEYS");
      setenv("TERM", "xterm-256color", 1);
      execl(demo.c_str(), demo.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    const auto start = std::chrono::steady_clock::now();
    auto drain = [&](int ms) {
      const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
      char buf[4096];
      while (std::chrono::steady_clock::now() < until) {
        pollfd p{master, POLLIN, 0};
        if (::poll(&p, 1, 20) > 0 && ::read(master, buf, sizeof buf) <= 0) break;
      }
    };
    drain(5000);
    ssize_t written = ::write(master, "\x1b", 1);
    benchmark::DoNotOptimize(written);
    int status = 0;
    rusage usage{};
    for (int i = 0; i < 100 && wait4(pid, &status, WNOHANG, &usage) == 0; ++i) drain(50);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                       static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    close(master);
    state.counters["cpu_seconds"] = cpu;
    state.counters["wall_seconds"] = wall;
    state.counters["cpu_percent_of_core"] = 100.0 * cpu / wall;
  }
}
BENCHMARK(WaitForKeyCpu)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
