// The one drawing routine behind WINDOW, WINDOW2 and DWINDOW.
#pragma once
#include <cstdint>
#include <string>

#include "support/screen.h"

namespace ui_frame {

// Where a window goes: a screen page, or a screen image when image is set.
struct Target {
  ScreenImage* image = nullptr;
  std::int16_t page = 0;
  std::int16_t fast = 0;
};

// highestStyle is 4 for WINDOW and DWINDOW, 6 for WINDOW2.
void draw(const Target& target, std::int16_t top, std::int16_t left, std::int16_t bottom, std::int16_t right,
          std::int16_t& style, std::int16_t highestStyle, const std::string& borderChar, std::int16_t fg,
          std::int16_t bg, std::int16_t& explode, std::int16_t& shadow, std::int16_t titleColour,
          std::string& title);

}  // namespace ui_frame
