/*
 * Draws a framed window on the display page by handing every argument to the shared frame drawer.
 */
#include "ui/frame.h"
#include "ui/ui.h"

void WINDOW2(std::int16_t top, std::int16_t left, std::int16_t bottom, std::int16_t right, std::int16_t& style,
             const std::string& borderChar, std::int16_t fg, std::int16_t bg, std::int16_t& explode,
             std::int16_t& shadow, std::int16_t titleColour, std::string& title, std::int16_t page,
             std::int16_t fast) {
  // The null image makes the drawer work on the given page rather than in a screen image.
  ui_frame::draw(ui_frame::Target{nullptr, page, fast}, top, left, bottom, right, style, 6, borderChar, fg, bg,
                 explode, shadow, titleColour, title);
}
