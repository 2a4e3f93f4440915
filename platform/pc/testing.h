// In-process test seam: turns the PC into a fresh headless machine with a
// key script, and shows what happened inside it. For unit tests only; the
// programs start the PC with platform::pcStart.
#pragma once
#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace platform::pctest {

struct Options {
  std::string keys;       // key script, TARVIK_KEYS syntax
  bool colour = true;     // false: monochrome adapter
  std::string date;       // "MM-DD-YYYY"; empty: the host's
  std::string time;       // "HH:MM:SS"; empty: the host's (plus virtual time)
  std::string screenFile; // written by snap() as screenFile.n; empty: snaps kept in memory only
};

// Thrown instead of ending the process with status 3 when the program
// waits for a key (or polls with nothing left to change) and the script is
// used up.
struct ScriptEnded : std::runtime_error {
  ScriptEnded() : std::runtime_error("key script used up") {}
};

// A fresh headless machine: blank screen (20h, 07h everywhere), BIOS at
// power-on, bright backgrounds, empty keyboard buffer, mouse at row 13,
// column 41 with no buttons, clock at zero virtual time. Throws
// std::invalid_argument when the script or a clock setting is malformed.
void reset(const Options& options = {});
void reset(const std::string& keys, bool colour = true);

struct Counters {
  std::uint64_t virtualNs = 0;      // time waited on the virtual clock
  std::uint64_t retracePulses = 0;  // RETRACE counts plus one per synchronised cell
  std::uint64_t ticksWaited = 0;    // tick changes TICKWAIT waited for
  std::uint64_t polls = 0;          // keyboard checks (POLLKEY, and each round of a waiting GETKEY/KEYINSET)
  std::uint32_t beeps = 0;
  std::uint32_t snaps = 0;
};
Counters counters();

// Page 0 as it stands (what TARVIK_SCREEN would get).
std::array<std::uint8_t, 4000> screen();
// The character and attribute of a cell of page 0 (1-based), and a row's text.
std::uint8_t ch(int row, int col);
std::uint8_t attr(int row, int col);
std::string rowText(int row);  // all 80 characters as bytes
// Screens saved by {Snap}, in order.
const std::vector<std::array<std::uint8_t, 4000>>& snaps();

// Keys waiting in the keyboard buffer.
std::size_t keysWaiting();
// Whether attribute bit 7 blinks now (false: bright backgrounds).
bool blinking();
// The cursor of page 0 (1-based) and its shape word; hidden when bit 13 is set.
void cursor(int& row, int& col, std::uint16_t& shape);

}  // namespace platform::pctest
