// Teletype output on page 0, the cursor and the speaker.
#include <cstdint>
#include <string>

#include "platform/pc/pc.h"
#include "support/colour.h"
#include "support/console.h"

namespace pc = platform::pc;

namespace {

// The attribute for every cell written or cleared; conColor changes it, and it starts as fg 7 on
// bg 0.
std::uint8_t textAttr = 0x07;

// The BIOS keeps the row count minus one; any value from 24 up is held to 25 rows.
int rows() { return pc::bios().rowsLess1 >= 24 ? 25 : pc::bios().rowsLess1 + 1; }

void cursorAt(int& row, int& col) {
  // The page 0 cursor has the row in its high byte and the column in its low byte, both 0-based.
  const std::uint16_t pos = pc::bios().cursorPos[0];
  row = pos >> 8;
  col = pos & 0xFF;
}

// Page 0 up one row, the new bottom row blank in the current colours.
void scrollUp() {
  const auto mem = pc::videoMemory();
  const std::size_t rowBytes = 160, last = static_cast<std::size_t>(rows() - 1) * rowBytes;
  // Copies forward, each row over the one above: with 25 rows, last is 3840 and bytes 160..3999
  // move to 0..3839.
  for (std::size_t i = 0; i < last; ++i) mem[i] = mem[i + rowBytes];
  for (std::size_t i = last; i < last + rowBytes; i += 2) {
    mem[i] = ' ';
    mem[i + 1] = textAttr;
  }
}

void newLine(int& row, int& col) {
  col = 0;
  if (row + 1 >= rows()) {
    scrollUp();
    row = rows() - 1;
  } else {
    ++row;
  }
}

}  // namespace

void conColor(std::int16_t fg, std::int16_t bg) { textAttr = static_cast<std::uint8_t>(MAKEATTR(fg, bg)); }

void conCls() {
  const auto mem = pc::videoMemory();
  // Stops at 4000 bytes or at the end of video memory, whichever comes first.
  for (std::size_t i = 0; i < 4000 && i + 1 < mem.size(); i += 2) {
    mem[i] = ' ';
    mem[i + 1] = textAttr;
  }
  pc::setCursorPos(0, 0, 0);
  pc::videoWritten();
}

void conLocate(std::int16_t row, std::int16_t col) {
  pc::setCursorPos(0, static_cast<std::uint8_t>(row - 1), static_cast<std::uint8_t>(col - 1));
}

void conPrint(const std::string& text, bool newline) {
  const auto mem = pc::videoMemory();
  int row = 0, col = 0;
  cursorAt(row, col);
  // A cursor outside the screen is pulled back to the last row or column before anything is
  // written.
  if (row >= rows()) row = rows() - 1;
  if (col >= 80) col = 79;
  for (const char c : text) {
    const auto b = static_cast<std::uint8_t>(c);
    // Bell rings without taking a cell; CR and LF each start a new line, so "\r\n" moves down two
    // rows.
    if (b == 7) {
      pc::beep();
      continue;
    }
    if (b == 10 || b == 13) {
      newLine(row, col);
      continue;
    }
    const auto off = static_cast<std::size_t>((row * 80 + col) * 2);
    mem[off] = b;
    mem[off + 1] = textAttr;
    // Writing column 80 wraps to the next line, scrolling at the bottom row.
    if (++col >= 80) newLine(row, col);
  }
  if (newline) newLine(row, col);
  // The cursor is left after the text, where the next conPrint starts.
  pc::setCursorPos(0, static_cast<std::uint8_t>(row), static_cast<std::uint8_t>(col));
  pc::videoWritten();
}

void conBeep() { pc::beep(); }

void conRelease() { pc::releaseScreen(); }
void conReclaim() { pc::reclaimScreen(); }

void cursorVisible(bool visible) {
  std::uint16_t shape = pc::bios().cursorShape;
  // Bit 13 of the shape hides the cursor; the start and end lines are kept.
  shape = visible ? static_cast<std::uint16_t>(shape & ~0x2000) : static_cast<std::uint16_t>(shape | 0x2000);
  pc::setCursorShape(shape);
}

void cursorShape(std::int16_t startLine, std::int16_t endLine) {
  // Start line goes in the high byte and end line in the low byte, each cut to 8 bits.
  pc::setCursorShape(static_cast<std::uint16_t>((startLine & 0xFF) << 8 | (endLine & 0xFF)));
}

void cursorShapeGet(std::int16_t& startLine, std::int16_t& endLine) {
  startLine = static_cast<std::int16_t>(pc::bios().cursorShape >> 8);
  endLine = static_cast<std::int16_t>(pc::bios().cursorShape & 0xFF);
}

void cursorGet(std::int16_t& row, std::int16_t& col) {
  int r = 0, c = 0;
  cursorAt(r, c);
  // Returned 1-based, the same counting conLocate takes.
  row = static_cast<std::int16_t>(r + 1);
  col = static_cast<std::int16_t>(c + 1);
}
