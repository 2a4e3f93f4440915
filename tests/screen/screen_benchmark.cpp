// Terminal costs: bytes sent for moving a pick-list highlight and for a
// full repaint, the CPU time of a program that waits 5 s for a key, and how
// often a waiting pick list wakes and how soon it answers a key.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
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
    const harness::Pty pty = harness::openPty();
    if (pty.master < 0) {
      state.SkipWithError("no pseudo terminal");
      return;
    }
    const int master = pty.master;
    const pid_t pid = harness::spawn({.argv = {harness::binary("screen_demo").string()},
                                      .env = harness::envWith(
                                          {{"TARVIK_KEYS", std::nullopt}, {"TERM", "xterm-256color"}}),
                                      .terminal = pty.slave});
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

// A program started on a pseudo terminal, its output read and thrown away.
class OnPty {
 public:
  OnPty(const std::string& program, const std::string& drive) {
    const harness::Pty pty = harness::openPty();
    master_ = pty.master;
    if (master_ < 0) return;
    pid_ = harness::spawn({.argv = {harness::binary(program).string()},
                           .env = harness::envWith({{"TARVIK_KEYS", std::nullopt},
                                                    {"TARVIK_DRIVES", "C=" + drive},
                                                    {"TERM", "xterm-256color"}}),
                           .terminal = pty.slave});
  }
  ~OnPty() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
  }
  bool ok() const { return master_ >= 0 && pid_ > 0; }

  // Reads output for ms milliseconds; true when some arrived.
  bool drain(int ms) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    bool any = false;
    char buf[4096];
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
      if (left.count() <= 0) return any;
      pollfd p{master_, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(left.count())) > 0) {
        if (::read(master_, buf, sizeof buf) <= 0) return any;
        any = true;
      }
    }
  }

  // Seconds from sending keys until the first output that follows them.
  double respond(const std::string& keys) {
    drain(0);
    const auto start = std::chrono::steady_clock::now();
    if (::write(master_, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) return -1;
    pollfd p{master_, POLLIN, 0};
    if (::poll(&p, 1, 2000) <= 0) return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }

  // Times the program has gone to sleep and woken again so far.
  long wakeups() const {
    std::FILE* f = std::fopen(("/proc/" + std::to_string(pid_) + "/status").c_str(), "r");
    if (!f) return -1;
    char line[256];
    long n = -1;
    while (std::fgets(line, sizeof line, f))
      if (std::sscanf(line, "voluntary_ctxt_switches: %ld", &n) == 1) break;
    std::fclose(f);
    return n;
  }

  // Wake-ups per second over ms milliseconds of waiting.
  double wakeRate(int ms) {
    const long before = wakeups();
    const auto start = std::chrono::steady_clock::now();
    drain(ms);
    const long after = wakeups();
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return static_cast<double>(after - before) / secs;
  }

 private:
  int master_ = -1;
  pid_t pid_ = -1;
};

// The pick list of the UI demo waiting for a key: how often the program
// wakes while nothing happens, and how soon a key shows on the screen (the
// highlight moved by Down). Then the same wait in GETKEY.
void PickListWaiting(benchmark::State& state) {
  harness::TempDir drive;
  for (auto _ : state) {
    OnPty run("ui_demo", drive.path().string());
    if (!run.ok()) {
      state.SkipWithError("no pseudo terminal");
      return;
    }
    run.drain(1000);
    state.counters["list_wakeups_per_s"] = run.wakeRate(3000);
    std::vector<double> times;
    for (int i = 0; i < 41; ++i) {
      times.push_back(run.respond(i % 2 ? "\x1b[A" : "\x1b[B"));
      run.drain(60);
    }
    std::sort(times.begin(), times.end());
    state.counters["key_response_ms_median"] = 1000 * times[times.size() / 2];
    state.counters["key_response_ms_p90"] = 1000 * times[times.size() * 9 / 10];
    state.counters["key_response_ms_max"] = 1000 * times.back();
    run.respond("\r");  // chosen; the demo now waits in GETKEY
    run.drain(300);
    state.counters["getkey_wakeups_per_s"] = run.wakeRate(2000);
  }
}
BENCHMARK(PickListWaiting)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
