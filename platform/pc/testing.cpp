/*
 * Test helpers over the emulated PC. reset builds a headless machine from a key script and clock
 * settings, keeping snapshots in memory; the accessors read back the screen, cursor, counters and
 * snapshots. A bad script or clock throws invalid_argument. When the machine reports the script
 * used up, ScriptEnded is thrown out of the running code.
 */
#include "platform/pc/testing.h"

#include "platform/pc/machine.h"

namespace platform::pctest {

void reset(const Options& o) {
  using namespace platform::pc;
  std::vector<ScriptEvent> events;
  std::string problem;
  if (!parseKeyScript(o.keys, events, problem)) throw std::invalid_argument(problem);
  if (!setClock(o.date.empty() ? nullptr : o.date.c_str(), o.time.empty() ? nullptr : o.time.c_str(), problem))
    throw std::invalid_argument(problem);
  Machine& m = machine();
  m.front = makeHeadless(std::move(events));
  powerOn(o.colour);
  m.screenFile = o.screenFile;
  m.keepSnapsInMemory = true;
  m.usedUp = [] { throw ScriptEnded(); };
}

void reset(const std::string& keys, bool colour) {
  Options o;
  o.keys = keys;
  o.colour = colour;
  reset(o);
}

Counters counters() {
  const auto& m = pc::machine();
  Counters c;
  // Virtual time is 0 until a front end exists.
  c.virtualNs = m.front ? m.front->elapsedNs() : 0;
  c.retracePulses = m.counters.retracePulses;
  c.ticksWaited = m.counters.ticksWaited;
  c.polls = m.counters.polls;
  c.beeps = m.counters.beeps;
  c.snaps = m.counters.snaps;
  return c;
}

std::array<std::uint8_t, 4000> screen() {
  std::array<std::uint8_t, 4000> out{};
  const auto page = pc::visiblePage();
  std::copy(page.begin(), page.end(), out.begin());
  return out;
}

// Rows and columns here are 1-based, unlike the BIOS: (1,1) is byte 0 and (2,1) is byte 160, and
// the attribute is the byte after the character.
std::uint8_t ch(int row, int col) { return pc::visiblePage()[static_cast<std::size_t>(((row - 1) * 80 + col - 1) * 2)]; }
std::uint8_t attr(int row, int col) {
  return pc::visiblePage()[static_cast<std::size_t>(((row - 1) * 80 + col - 1) * 2 + 1)];
}
std::string rowText(int row) {
  std::string s;
  for (int c = 1; c <= 80; ++c) s += static_cast<char>(ch(row, c));
  return s;
}

const std::vector<std::array<std::uint8_t, 4000>>& snaps() { return pc::machine().snaps; }
std::size_t keysWaiting() { return pc::machine().keys.size(); }
bool blinking() { return pc::blinking(); }

// Converts the 0-based page 0 position to 1-based; the shape is returned as stored.
void cursor(int& row, int& col, std::uint16_t& shape) {
  const auto& b = pc::bios();
  row = (b.cursorPos[0] >> 8) + 1;
  col = (b.cursorPos[0] & 0xFF) + 1;
  shape = b.cursorShape;
}

}  // namespace platform::pctest
