// The terminal front end: page 0 full-screen on the controlling terminal,
// keys and mouse reports from it, real time for waits.
#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "platform/pc/cp437.h"
#include "platform/pc/keydecode.h"
#include "platform/pc/machine.h"
#include "platform/pc/render.h"

namespace platform::pc {

namespace {

constexpr std::uint64_t escDelayNs = 25'000'000;  // an Esc with nothing after it within this time is the Esc key
constexpr std::uint64_t showEveryNs = 50'000'000;   // long drawing without pauses is shown this often
constexpr std::uint64_t lazyShowNs = 100'000'000;   // drawing without keys or pauses is shown after this
constexpr std::uint64_t sleepDebtNs = 5'000'000;    // per-cell waits are slept in pieces of this

std::uint64_t monotonicNs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::uint64_t>(ts.tv_sec) * 1000000000ull + static_cast<std::uint64_t>(ts.tv_nsec);
}

void writeAll(int fd, const char* data, std::size_t n) {
  while (n > 0) {
    const ssize_t w = ::write(fd, data, n);
    if (w < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      return;
    }
    data += w;
    n -= static_cast<std::size_t>(w);
  }
}

volatile sig_atomic_t resized = 0;
volatile sig_atomic_t resumed = 0;

class Terminal;
Terminal* live = nullptr;

// The last screen goes out from signal handlers too: no allocation there.
char finalBuffer[80 * 25 * 32 + 4096];

class Terminal final : public FrontEnd {
 public:
  Terminal(int fd, TermCaps caps) : fd_(fd), renderer_(std::move(caps)), start_(monotonicNs()) {
    glyphUtf8(0);  // builds the glyph table before any signal handler needs it
    leave_ = "\x1b[?1003l\x1b[?1006l\x1b[?1000l\x1b[0m";
    leave_ += renderer_.caps().showCursor;
    if (renderer_.caps().cursorStyles) leave_ += renderer_.caps().resetCursorStyle;
    leave_ += renderer_.caps().leaveScreen;
    enter_ = renderer_.caps().enterScreen + "\x1b[?1000h\x1b[?1003h\x1b[?1006h";
    out_.resize(1 << 18);
  }
  ~Terminal() override {
    if (live == this) live = nullptr;
  }

  bool headless() const override { return false; }

  std::uint64_t elapsedNs() override { return monotonicNs() - start_; }

  // Until input comes or the timer ticks, a program can see nothing new:
  // the first look in a tick that finds nothing returns at once (a loop
  // paced by tick waits keeps its pace), a second one sleeps until then.
  void poll(bool) override {
    activate();
    flush();
    readInput();
    if (apply() || !machine().keys.empty()) return;
    const std::uint32_t tick = ticks();
    if (tick != quietTick_ && !decoder_.pending()) {
      quietTick_ = tick;
      return;
    }
    const std::uint64_t now = elapsedNs(), tickEnd = nextTickNs();
    const std::uint64_t escAt = decoder_.pending() ? now + escDelayNs : tickEnd;
    const std::uint64_t until = std::min(tickEnd, escAt);
    if (!sleepForInput(until > now ? until - now : 0) && decoder_.pending() && elapsedNs() >= escAt)
      decoder_.timeout();
    readInput();
    apply();
    quietTick_ = ticks();
  }

  void waitUntil(std::uint64_t target, bool show) override {
    if (show) {
      if (drawn_) activate();
      flush();
      debt_ = 0;
    } else {
      const std::uint64_t now = elapsedNs();
      if (target <= now) return;
      debt_ += target - now;
      if (debt_ < sleepDebtNs) return;
      target = now + debt_;
      debt_ = 0;
    }
    const std::uint64_t when = start_ + target;
    timespec ts{static_cast<time_t>(when / 1000000000ull), static_cast<long>(when % 1000000000ull)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
    }
  }

  void videoWritten() override {
    const std::uint64_t now = monotonicNs();
    if (!drawn_) {
      drawn_ = true;
      firstDraw_ = now;
    }
    if (!active_ && now - firstDraw_ < lazyShowNs) return;
    if (now - lastFlush_ < showEveryNs) return;
    activate();
    flush();
  }

  void beep() override {
    activate();
    flush();
    writeAll(fd_, "\a", 1);
  }

  void release() override {
    flush();
    reclaim_ = active_;
    restore(false);
  }

  void reclaim() override {
    if (reclaim_) {
      reclaim_ = false;
      activate();
      flush();
    }
  }

  void finish() override {
    if (!machine().screenFile.empty()) {
      std::string problem;
      writeScreenFile(machine().screenFile, problem);
    }
    restore(true);
  }

  // Gives the terminal back: modes, cursor, the normal screen; then, when
  // asked, prints the last screen into it. Safe in a signal handler.
  void restore(bool printScreen) {
    if (active_) {
      writeAll(fd_, leave_.data(), leave_.size());
      tcsetattr(fd_, TCSADRAIN, &saved_);
      active_ = false;
    }
    if (printScreen && !printed_) {
      printed_ = true;
      Frame f = frame();
      Out out(finalBuffer, sizeof finalBuffer);
      Renderer::finalScreen(f, renderer_.caps().colours, cols_, out);
      if (out.size() > 0) writeAll(fd_, out.data(), out.size());
    }
  }

 private:
  Frame frame() const {
    const Machine& m = machine();
    Frame f;
    f.cells = m.memory.data();
    f.colour = m.colour;
    f.blink = blinking();
    const std::uint16_t shape = m.bios.cursorShape;
    if (!(shape & 0x2000)) {
      f.cursorRow = m.bios.cursorPos[0] >> 8;
      f.cursorCol = m.bios.cursorPos[0] & 0xFF;
      const int lines = (shape & 0x1F) - ((shape >> 8) & 0x1F) + 1;
      f.blockCursor = lines > (m.colour ? 4 : 7);
    }
    return f;
  }

  // A look that never waits, except for an Esc that may start a sequence.
  void glance() override {
    activate();
    flush();
    readInput();
    if (apply() || !machine().keys.empty() || !decoder_.pending()) return;
    if (!sleepForInput(escDelayNs)) decoder_.timeout();
    readInput();
    apply();
  }

  void querySize() {
    winsize ws{};
    if (ioctl(fd_, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
      rows_ = ws.ws_row;
      cols_ = ws.ws_col;
    }
    renderer_.resize(rows_, cols_);
  }

  void activate() {
    if (active_) return;
    if (tcgetattr(fd_, &saved_) != 0) return;
    termios& raw = raw_;
    raw = saved_;
    raw.c_iflag &= static_cast<tcflag_t>(~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON));
    raw.c_oflag &= static_cast<tcflag_t>(~OPOST);
    raw.c_lflag &= static_cast<tcflag_t>(~(ECHO | ECHONL | ICANON | ISIG | IEXTEN));
    raw.c_cflag &= static_cast<tcflag_t>(~(CSIZE | PARENB));
    raw.c_cflag |= CS8;
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    tcsetattr(fd_, TCSADRAIN, &raw);
    writeAll(fd_, enter_.data(), enter_.size());
    active_ = true;
    live = this;
    resized = 0;
    querySize();
    renderer_.invalidate();
  }

  void flush() {
    if (!active_) return;
    if (resumed) {
      // Back from a stop: the shell may have reset the modes meanwhile.
      resumed = 0;
      tcsetattr(fd_, TCSADRAIN, &raw_);
      writeAll(fd_, enter_.data(), enter_.size());
      querySize();
      renderer_.invalidate();
    }
    if (resized) {
      resized = 0;
      querySize();
    }
    Out out(out_.data(), out_.size());
    renderer_.render(frame(), out);
    if (out.size() > 0) writeAll(fd_, out.data(), out.size());
    lastFlush_ = monotonicNs();
  }

  // Sleeps until the terminal has input (true) or ns have passed. A
  // terminal that hung up reports at once, so then the time is slept all
  // the same. A signal (a resize) ends the sleep early.
  bool sleepForInput(std::uint64_t ns) {
    const std::uint64_t until = monotonicNs() + ns;
    const timespec ts{static_cast<time_t>(ns / 1000000000ull), static_cast<long>(ns % 1000000000ull)};
    pollfd p{fd_, POLLIN, 0};
    const int n = ::ppoll(&p, 1, &ts, nullptr);
    if (n > 0 && (p.revents & POLLIN)) return true;
    if (n > 0) {
      const timespec end{static_cast<time_t>(until / 1000000000ull), static_cast<long>(until % 1000000000ull)};
      clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &end, nullptr);
    }
    return false;
  }

  void readInput() {
    char buf[4096];
    for (;;) {
      const ssize_t n = ::read(fd_, buf, sizeof buf);
      if (n > 0) {
        decoder_.feed(std::string_view(buf, static_cast<std::size_t>(n)));
        if (static_cast<std::size_t>(n) < sizeof buf) break;
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      break;
    }
    InputEvent ev;
    while (decoder_.next(ev)) queue_.push_back(ev);
  }

  // Hands queued input to the keyboard buffer and the mouse driver. A
  // release waits for the next poll after its press, so a program that
  // polls sees the button held at least once.
  bool apply() {
    Mouse& mouse = machine().mouse;
    bool applied = false, pressed = false;
    while (!queue_.empty()) {
      const InputEvent& ev = queue_.front();
      if (ev.kind == InputEvent::Key) {
        if (!pushKey(ev.key)) break;
      } else {
        if (ev.kind == InputEvent::MouseRelease && pressed) break;
        mouse.moveToCell(ev.row, ev.col);
        if (ev.kind == InputEvent::MousePress) {
          mouse.press(ev.button);
          pressed = true;
        } else if (ev.kind == InputEvent::MouseRelease) {
          for (int b = 0; b < 3; ++b)
            if (ev.button < 0 || ev.button == b) mouse.release(b);
        }
      }
      applied = true;
      queue_.pop_front();
    }
    return applied;
  }

  int fd_;
  Renderer renderer_;
  std::uint64_t start_;
  std::uint64_t lastFlush_ = 0, firstDraw_ = 0, debt_ = 0;
  bool active_ = false, drawn_ = false, printed_ = false, reclaim_ = false;
  std::uint32_t quietTick_ = ~0u;  // the tick of the last look that found nothing
  termios saved_{}, raw_{};
  int rows_ = 25, cols_ = 80;
  std::string enter_, leave_;
  std::vector<char> out_;
  KeyDecoder decoder_;
  std::deque<InputEvent> queue_;
};

void onEndSignal(int sig) {
  if (live) live->restore(true);
  signal(sig, SIG_DFL);
  raise(sig);
}

void onStop(int) {
  const int saved = errno;
  if (live) live->restore(false);
  signal(SIGTSTP, SIG_DFL);
  raise(SIGTSTP);
  errno = saved;
}

void onContinue(int) {
  signal(SIGTSTP, onStop);
  resumed = 1;
}

void onResize(int) { resized = 1; }

void handle(int sig, void (*fn)(int)) {
  struct sigaction sa {};
  sa.sa_handler = fn;
  sigemptyset(&sa.sa_mask);
  sigaction(sig, &sa, nullptr);
}

}  // namespace

std::unique_ptr<FrontEnd> makeTerminal(int fd, int& colours) {
  TermCaps caps;
  colours = readTermCaps(fd, caps);
  auto t = std::make_unique<Terminal>(fd, std::move(caps));
  live = t.get();
  handle(SIGINT, onEndSignal);
  handle(SIGTERM, onEndSignal);
  handle(SIGHUP, onEndSignal);
  handle(SIGTSTP, onStop);
  handle(SIGCONT, onContinue);
  handle(SIGWINCH, onResize);
  return t;
}

}  // namespace platform::pc
