// Colour numbers, attribute bytes and what attribute bit 7 means.
#pragma once
#include <cstdint>

void MAKEATTR(std::int16_t fg, std::int16_t bg, std::int16_t& attr);
std::int16_t MAKEATTR(std::int16_t fg, std::int16_t bg);
void SPLITATR(std::int16_t& fg, std::int16_t& bg, std::int16_t attr);

// enable != 0: bit 7 blinks; 0: bit 7 selects bright backgrounds.
void SETBLINK(std::int16_t enable);
void ISCOLOR(std::int16_t& flag);  // 0 in the monochrome mode, else -1
std::int16_t ISCOLOR();

// The blink mode as SETBLINK last set it (initially off).
bool blinkMode();
void setBlinkMode(bool on);
