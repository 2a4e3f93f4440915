// What attribute bit 7 means, and which adapter is there.
#include "platform/pc/pc.h"
#include "support/colour.h"

namespace pc = platform::pc;

void SETBLINK(std::int16_t enable) {
  std::uint8_t bl = 0x10, bh = 0xFF, cl = 0;
  // When egaInformation answers within these ranges, the adapter's blink bit is set. Otherwise the
  // mode control value is written directly (41 with blink, 9 without) and kept in the BIOS copy
  // too.
  if (pc::egaInformation(bl, bh, cl) && bl <= 3 && bh <= 1) {
    pc::setBlinkBit(enable != 0);
  } else {
    const auto value = static_cast<std::uint8_t>((enable != 0 ? 1 : 0) * 32 + 9);
    pc::bios().modeControl = value;
    pc::writeModeControl(value);
  }
  // Recorded so that SPLITATR reads bit 7 to match.
  setBlinkMode(enable != 0);
}

void ISCOLOR(std::int16_t& flag) { flag = ISCOLOR(); }

// Mode 7 counts as monochrome (0); every other mode counts as colour (-1).
std::int16_t ISCOLOR() { return pc::bios().videoMode == 7 ? 0 : -1; }
