// The scratch file's deletion on an ending signal. The handler only
// unlinks a host path worked out beforehand and then passes the signal on
// to whatever handled it before (the terminal's, which gives the terminal
// back), so it stays async-signal-safe.
#include "support/scratch.h"

#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "platform/dos/dos.h"

namespace {

constexpr int endSignals[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction previous[3];
char hostName[4096];
volatile sig_atomic_t marked = 0;
bool installed = false;

void deleteMarked() {
  if (marked) {
    marked = 0;
    ::unlink(hostName);
  }
}

void onEndSignal(int sig) {
  deleteMarked();
  for (std::size_t i = 0; i < 3; ++i) {
    if (endSignals[i] != sig) continue;
    const struct sigaction& before = previous[i];
    if (!(before.sa_flags & SA_SIGINFO) && before.sa_handler != SIG_DFL && before.sa_handler != SIG_IGN) {
      before.sa_handler(sig);
      return;
    }
  }
  signal(sig, SIG_DFL);
  raise(sig);
}

// Put in place at each marking, in case a handler came after the last one.
void install() {
  if (!installed) std::atexit(deleteMarked);
  installed = true;
  for (std::size_t i = 0; i < 3; ++i) {
    struct sigaction now {};
    sigaction(endSignals[i], nullptr, &now);
    if (now.sa_handler == onEndSignal) continue;
    if (now.sa_handler == SIG_IGN) continue;  // nohup and the like: stays ignored
    previous[i] = now;
    now = {};
    now.sa_handler = onEndSignal;
    sigemptyset(&now.sa_mask);
    for (int s : endSignals) sigaddset(&now.sa_mask, s);
    sigaction(endSignals[i], &now, nullptr);
  }
}

}  // namespace

void FSCRMARK(const std::string& name, std::int16_t& err) {
  std::string path;
  marked = 0;
  err = platform::dos::hostPath(name, path);
  if (err) return;
  if (path.size() >= sizeof hostName) {
    err = 3;
    return;
  }
  install();
  std::memcpy(hostName, path.c_str(), path.size() + 1);
  marked = 1;
}

void FSCRDONE() { marked = 0; }
