// Inside the PC model: the machine's state and the front end that shows
// the screen and brings in input. Only platform/pc sees this.
#pragma once
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/pc/keyscript.h"
#include "platform/pc/pc.h"

namespace platform::pc {

class FrontEnd {
 public:
  virtual ~FrontEnd() = default;
  virtual bool headless() const = 0;
  // One keyboard check. The keyboard buffer may already hold keys.
  virtual void poll(bool waiting) = 0;
  // The same without waiting, for a program busy with other work; it never
  // finds the program idle.
  virtual void glance() = 0;
  // Time since start: virtual in headless runs, real on a terminal.
  virtual std::uint64_t elapsedNs() = 0;
  // Waits until elapsedNs() reaches target; show: the screen is brought up
  // to date first (a pause the user sees).
  virtual void waitUntil(std::uint64_t target, bool show) = 0;
  virtual void videoWritten() {}
  // An outside program gets the terminal, and gives it back.
  virtual void release() {}
  virtual void reclaim() {}
  virtual void beep() = 0;
  // The end of the run (exit handler): screen file, or terminal given back.
  virtual void finish() = 0;
};

struct Mouse {
  std::int16_t x = 320, y = 96;
  std::int16_t minX = 0, maxX = 639, minY = 0, maxY = 199;
  std::uint16_t buttons = 0;  // bit 0 left, 1 right, 2 middle
  std::array<std::uint16_t, 3> presses{};
  int cursorFlag = -1;  // shown at 0
  void clamp();
  void moveToCell(int row, int col);  // 1-based
  void press(int button);
  void release(int button);
};

struct Clock {
  bool fixedDate = false, fixedTime = false;
  int month = 1, day = 1, year = 1980;
  int hour = 0, minute = 0, second = 0;
  std::uint64_t startOfDayNs = 0;  // time of day when the run began
  std::int64_t hostStartSec = 0;   // host clock then
};

struct Counters {
  std::uint64_t retracePulses = 0;  // pulses waited for, RETRACE and per-cell sync
  std::uint64_t ticksWaited = 0;    // tick changes waited for
  std::uint64_t polls = 0;          // keyboard checks
  std::uint32_t beeps = 0;
  std::uint32_t snaps = 0;
};

struct Machine {
  bool colour = true;
  std::array<std::uint8_t, 0x8000> memory{};
  BiosData bios;
  bool vgaBlink = false;
  std::uint8_t modeRegister = 0x09;
  std::deque<std::uint16_t> keys;  // the BIOS keyboard buffer, 15 keys
  Mouse mouse;
  Clock clock;
  Counters counters;
  std::unique_ptr<FrontEnd> front;
  std::string screenFile;  // TARVIK_SCREEN; empty: none
  bool keepSnapsInMemory = false;
  std::vector<std::array<std::uint8_t, 4000>> snaps;
  // What ends a headless run whose script is used up; exits with 3 unless
  // a test replaced it.
  std::function<void()> usedUp;
};

Machine& machine();
// Power-on state of the given adapter; keeps the front end and the clock.
void powerOn(bool colour);
// Adds a key to the keyboard buffer as the keyboard interrupt does;
// false when the buffer is full.
bool pushKey(std::uint16_t key);
// Screen snapshot ({Snap}): written to TARVIK_SCREEN.n, or kept for tests.
void snapshot();
// Writes page 0 to a file; false with a reason on failure.
bool writeScreenFile(const std::string& file, std::string& problem);
[[noreturn]] void scriptUsedUp();

// The front ends.
std::unique_ptr<FrontEnd> makeHeadless(std::vector<ScriptEvent> events);
// When the next timer tick begins, on the front end's clock (elapsedNs).
std::uint64_t nextTickNs();
// Reads a clock setting; false with a reason when malformed.
bool setClock(const char* date, const char* time, std::string& problem);

}  // namespace platform::pc

namespace platform::pc {
// The terminal front end on the controlling terminal (fd open on /dev/tty);
// colours: how many colours the terminal shows (0 when unknown).
std::unique_ptr<FrontEnd> makeTerminal(int fd, int& colours);
}  // namespace platform::pc
