// Terminal bytes of the demonstration dialog on a pseudo terminal: per
// character typed at the end of a field's text, and per focus move from one
// field to the next.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "tests/common/harness.h"

namespace {

class Demo {
 public:
  bool start() {
    const harness::Pty pty = harness::openPty();
    master_ = pty.master;
    if (master_ < 0) return false;
    pid_ = harness::spawn({.argv = {harness::binary("ui_demo").string(), "dialog"},
                           .env = harness::envWith({{"TARVIK_KEYS", std::nullopt},
                                                    {"TARVIK_SCREEN", std::nullopt},
                                                    {"TERM", "xterm-256color"},
                                                    {"LANG", "C.UTF-8"}}),
                           .terminal = pty.slave});
    return pid_ > 0;
  }
  ~Demo() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      for (int i = 0; i < 50 && waitpid(pid_, nullptr, WNOHANG) == 0; ++i) settle();
    }
    if (master_ >= 0) close(master_);
  }
  // Bytes the program writes until it has been quiet for a while.
  std::size_t settle(int quietMs = 150) { return harness::readUntilQuiet(master_, quietMs); }
  std::size_t send(const std::string& keys) {
    if (::write(master_, keys.data(), keys.size()) < 0) return 0;
    return settle();
  }

 private:
  int master_ = -1;
  pid_t pid_ = -1;
};

void DialogTerminalBytes(benchmark::State& state) {
  for (auto _ : state) {
    Demo demo;
    if (!demo.start()) {
      state.SkipWithError("no pseudo terminal");
      return;
    }
    const double firstScreen = static_cast<double>(demo.settle(500));
    // End as the first key: editing starts after "Smith"; then ten letters.
    demo.send("\x1b[F");
    std::size_t typed = 0;
    for (char c = 'a'; c < 'a' + 10; ++c) typed += demo.send(std::string(1, c));
    // Tab into Letters, then back and forth between Letters and Digits.
    demo.send("\t");
    std::size_t moved = 0;
    const int moves = 10;
    for (int i = 0; i < moves; ++i) moved += demo.send(i % 2 == 0 ? "\t" : "\x1b[Z");
    state.counters["first_screen_bytes"] = firstScreen;
    state.counters["bytes_per_char_typed"] = static_cast<double>(typed) / 10.0;
    state.counters["bytes_per_focus_move"] = static_cast<double>(moved) / moves;
  }
}
BENCHMARK(DialogTerminalBytes)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
