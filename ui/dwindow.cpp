/*
 * Draws a window frame into a screen image instead of a page by handing DWINDOW's arguments to the
 * shared frame routine with highest style 4.
 */
#include "ui/frame.h"
#include "ui/ui.h"

void DWINDOW(ScreenImage& image, std::int16_t top, std::int16_t left, std::int16_t bottom, std::int16_t right,
             std::int16_t& style, std::int16_t fg, std::int16_t bg, std::int16_t& explode, std::int16_t& shadow,
             std::int16_t titleColour, std::string& title) {
  ui_frame::draw(ui_frame::Target{&image, 0, 0}, top, left, bottom, right, style, 4, "", fg, bg, explode, shadow,
                 titleColour, title);
}
