/*
 * Packs and unpacks text attributes. blinkOn, set through SETBLINK, decides whether SPLITATR reads
 * attribute bit 7 as a foreground of 16 and up or as a background of 8..15.
 */
#include "support/colour.h"

namespace {
bool blinkOn = false;
}

void MAKEATTR(std::int16_t fg, std::int16_t bg, std::int16_t& attr) { attr = MAKEATTR(fg, bg); }

std::int16_t MAKEATTR(std::int16_t fg, std::int16_t bg) {
  // A foreground of 16..31 sets bit 7: fg 20 on bg 1 gives 16 + 128 + 4 = 148.
  return static_cast<std::int16_t>((bg & 15) * 16 + (fg & 16) * 8 + (fg & 15));
}

void SPLITATR(std::int16_t& fg, std::int16_t& bg, std::int16_t attr) {
  fg = static_cast<std::int16_t>(attr & 15);
  bg = static_cast<std::int16_t>((attr & 255) / 16);
  if (blinkOn && bg >= 8) {
    bg = static_cast<std::int16_t>(bg - 8);
    fg = static_cast<std::int16_t>(fg + 16);
  }
}

bool blinkMode() { return blinkOn; }
void setBlinkMode(bool on) { blinkOn = on; }
