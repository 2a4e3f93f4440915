// Headless runs: keys from the script, the screen to a file, waits on a
// virtual clock.
#include <cstdio>
#include <string>

#include "platform/pc/keys.h"
#include "platform/pc/machine.h"

namespace platform::pc {

namespace {

// A poll that finds nothing stands for the few milliseconds a terminal
// poll waits for input.
constexpr std::uint64_t pollNs = 10'000'000;
// A button still held when the script is used up keeps a polling program
// busy (a pick list scrolls on); it gets this many more polls.
constexpr std::uint32_t heldPollLimit = 1000;

class Headless final : public FrontEnd {
 public:
  explicit Headless(std::vector<ScriptEvent> events) : events_(std::move(events)) {}
  bool headless() const override { return true; }

  void poll(bool waiting) override {
    Machine& m = machine();
    if (m.keys.empty()) step(waiting, false);
    if (m.keys.empty()) virtualNs_ += pollNs;
  }

  // Takes no time, and the end of the script is no reason to stop.
  void glance() override {
    if (machine().keys.empty()) step(false, true);
  }

  std::uint64_t elapsedNs() override { return virtualNs_; }
  void waitUntil(std::uint64_t target, bool) override {
    if (target > virtualNs_) virtualNs_ = target;
  }
  void beep() override {}

  void finish() override {
    Machine& m = machine();
    // Snapshots right after the key that ended the program: the program
    // never polled again, so they are taken now.
    for (; next_ < events_.size(); ++next_) {
      if (events_[next_].kind == ScriptEvent::Snap) snapshot();
      else if (events_[next_].kind != ScriptEvent::Idle) break;
    }
    if (m.screenFile.empty()) return;
    std::string problem;
    if (!writeScreenFile(m.screenFile, problem)) std::fprintf(stderr, "%s\n", problem.c_str());
  }

 private:
  // One event per poll, so a program that polls sees every state: a press
  // with the button held, its release on a later poll, a move with the
  // button up. Snapshots take no poll.
  void step(bool waiting, bool busy) {
    Mouse& mouse = machine().mouse;
    if (pendingRelease_ >= 0) {
      mouse.release(pendingRelease_);
      pendingRelease_ = -1;
      return;
    }
    for (;;) {
      if (idleLeft_ > 0) {
        --idleLeft_;
        return;
      }
      if (next_ == events_.size()) {
        if (!busy) usedUp(waiting);
        return;
      }
      const ScriptEvent ev = events_[next_++];
      switch (ev.kind) {
        case ScriptEvent::Snap: snapshot(); continue;
        case ScriptEvent::Idle: idleLeft_ = ev.count; continue;
        case ScriptEvent::Key: pushKey(ev.key); return;
        case ScriptEvent::Move: mouse.moveToCell(ev.row, ev.col); return;
        case ScriptEvent::Press:
          mouse.moveToCell(ev.row, ev.col);
          mouse.press(0);
          return;
        case ScriptEvent::Click:
        case ScriptEvent::RClick:
          mouse.moveToCell(ev.row, ev.col);
          pendingRelease_ = ev.kind == ScriptEvent::Click ? 0 : 1;
          mouse.press(pendingRelease_);
          return;
        case ScriptEvent::Release:
          mouse.release(0);
          mouse.release(1);
          mouse.release(2);
          return;
      }
    }
  }

  void usedUp(bool waiting) {
    if (waiting || machine().mouse.buttons == 0 || ++heldPolls_ > heldPollLimit) scriptUsedUp();
  }

  std::vector<ScriptEvent> events_;
  std::size_t next_ = 0;
  std::uint32_t idleLeft_ = 0;
  int pendingRelease_ = -1;
  std::uint32_t heldPolls_ = 0;
  std::uint64_t virtualNs_ = 0;
};

}  // namespace

std::unique_ptr<FrontEnd> makeHeadless(std::vector<ScriptEvent> events) {
  return std::make_unique<Headless>(std::move(events));
}

}  // namespace platform::pc
