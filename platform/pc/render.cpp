/*
 * Renders page 0 as ANSI escape sequences. render compares each cell with its copy in shown_ and
 * sends only the cells that changed. It tracks the terminal's cursor position and the attribute in
 * force, so it skips moves and attribute sequences that are already in effect. After a resize, a
 * change of colour or blink mode, or invalidate, it clears the screen and skips cells that look
 * blank on black. finalScreen writes the screen once as plain lines after the run, without the
 * cache; all output goes through Out, which drops bytes past its capacity.
 */
#include "platform/pc/render.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/pc/cp437.h"

namespace platform::pc {

namespace {

// PC colour order (blue before red) to ANSI colour order.
constexpr int ansi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// True when the cell looks empty on a black background, so a freshly cleared terminal already
// matches it. In colour with blink on, background bit 3 is the blink bit and is ignored: attr 0x80
// is blank with blink, but without blink its background 8 is dark grey and shows.
bool blankCell(std::uint8_t ch, std::uint8_t attr, bool colour, bool blink) {
  const bool blankChar = ch == ' ' || ch == 0 || ch == 0xFF;
  if (colour) {
    const int bg = (attr >> 4) & (blink ? 7 : 15);
    return bg == 0 && (blankChar || (attr & 0x0F) == 0);
  }
  // Monochrome: 0x70 is reverse video, 0x00 is invisible, and a foreground of 1 is underline.
  const int a = attr & 0x77;
  if (a == 0x70) return false;               // reverse
  if (a == 0x00) return true;                // invisible
  return blankChar && (attr & 0x07) != 1;    // an underlined blank still shows
}

// The character a monochrome cell shows (invisible cells show nothing).
std::uint8_t shownChar(std::uint8_t ch, std::uint8_t attr, bool colour) {
  if (!colour && (attr & 0x77) == 0) return ' ';
  return ch;
}

}  // namespace

void Out::add(const char* s) { add(s, std::strlen(s)); }

// Digits are collected least significant first and written back in reverse, so 305 fills 5,0,3 and
// emits 305; the do-while makes 0 give "0".
void Out::number(unsigned v) {
  char buf[12];
  int n = 0;
  do {
    buf[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v);
  while (n) add(&buf[--n], 1);
}

// Every sequence starts with a reset (0), so no earlier setting survives. For example, colour attr
// 0x1E with 16 colours gives fg 14 -> 90+ansi[6] = 93 and bg 1 -> 40+ansi[1] = 44, so the output
// is Esc[0;93;44m.
void Renderer::attribute(std::uint8_t attr, bool colour, bool blink, int colours, Out& out) {
  out.add("\x1b[0");
  const bool blinkBit = (attr & 0x80) && blink;
  if (colour) {
    const int fg = attr & 15;
    const int bg = (attr >> 4) & (blink ? 7 : 15);
    if (colours >= 16) {
      out.add(";");
      out.number(static_cast<unsigned>(fg < 8 ? 30 + ansi[fg] : 90 + ansi[fg - 8]));
      out.add(";");
      out.number(static_cast<unsigned>(bg < 8 ? 40 + ansi[bg] : 100 + ansi[bg - 8]));
    } else if (colours >= 8) {
      if (fg >= 8) out.add(";1");
      out.add(";");
      out.number(static_cast<unsigned>(30 + ansi[fg & 7]));
      out.add(";");
      out.number(static_cast<unsigned>(40 + ansi[bg & 7]));
    } else {
      if (fg >= 8) out.add(";1");
      // With fewer than 8 colours only reverse video is left; it is used when the background is
      // not black and its low three bits are at least those of the foreground.
      if (bg > 0 && (bg & 7) >= (fg & 7)) out.add(";7");
    }
  } else {
    const int a = attr & 0x77;
    if (a == 0x70) {
      out.add(";7");
    } else if (a != 0) {
      if (attr & 0x08) out.add(";1");
      if ((attr & 0x77) == 0x01) out.add(";4");
    }
  }
  // Bit 7 blinks only in blink mode; otherwise it went into the background above.
  if (blinkBit) out.add(";5");
  out.add("m");
}

void Renderer::resize(int rows, int cols) {
  if (rows != rows_ || cols != cols_) {
    rows_ = rows;
    cols_ = cols;
    invalidate();
  }
}

void Renderer::invalidate() {
  valid_ = false;
  curRow_ = curCol_ = -1;
  curAttr_ = -1;
  shownCursorRow_ = shownCursorCol_ = -2;
  shownStyle_ = -1;
  noticeShown_ = false;
}

// The 1-based row and column are left out when they are 1, so home is Esc[H and row 3 column 1 is
// Esc[3H.
void Renderer::moveTo(int row, int col, Out& out) {
  if (row == curRow_ && col == curCol_) return;
  out.add("\x1b[");
  if (row != 0 || col != 0) {
    out.number(static_cast<unsigned>(row + 1));
    if (col != 0) {
      out.add(";");
      out.number(static_cast<unsigned>(col + 1));
    }
  }
  out.add("H");
  curRow_ = row;
  curCol_ = col;
}

void Renderer::render(const Frame& f, Out& out) {
  // Colour and blink mode change how every attribute looks, so the whole screen is repainted.
  if (f.colour != shownColour_ || f.blink != shownBlink_) {
    valid_ = false;
    shownColour_ = f.colour;
    shownBlink_ = f.blink;
  }
  const bool small = tooSmall();
  // On a terminal that is too small, its last row is kept for the notice, and columns past its
  // width are not drawn.
  const int rows = small ? (rows_ > 0 ? rows_ - 1 : 0) : 25;
  const int cols = cols_ < 80 ? cols_ : 80;
  bool cursorHidden = false;
  auto hide = [&] {
    if (!cursorHidden && shownCursorRow_ >= 0) {
      out.add(caps_.hideCursor);
      shownCursorRow_ = -2;
    }
    cursorHidden = true;
  };
  if (!valid_) {
    // Cleared in black (terminals fill with the current background), so
    // blank cells on black need nothing more.
    hide();
    attribute(0x07, f.colour, f.blink, caps_.colours, out);
    out.add("\x1b[H\x1b[2J");
    curAttr_ = 0x07;
    curRow_ = curCol_ = 0;
  }
  // shown_ is updated even for blank cells skipped after a clear, so the next frame compares
  // against what the terminal really holds.
  for (int r = 0; r < rows && r < 25; ++r) {
    for (int c = 0; c < cols; ++c) {
      const std::size_t i = static_cast<std::size_t>(r * 80 + c) * 2;
      const std::uint8_t ch = f.cells[i], attr = f.cells[i + 1];
      if (valid_ && shown_[i] == ch && shown_[i + 1] == attr) continue;
      shown_[i] = ch;
      shown_[i + 1] = attr;
      if (!valid_ && blankCell(ch, attr, f.colour, f.blink)) continue;
      hide();
      moveTo(r, c, out);
      if (attr != curAttr_) {
        attribute(attr, f.colour, f.blink, caps_.colours, out);
        curAttr_ = attr;
      }
      out.add(glyphUtf8(shownChar(ch, attr, f.colour)));
      if (++curCol_ >= cols_) curRow_ = curCol_ = -1;  // the right margin: where the cursor is depends on the terminal
    }
  }
  valid_ = true;
  // The notice is sent once per invalidation; afterwards the attribute and position are unknown,
  // so the next cell sends both.
  if (small && rows_ > 0 && !noticeShown_) {
    hide();
    moveTo(rows_ - 1, 0, out);
    out.add("\x1b[0;7m");
    char text[96];
    std::snprintf(text, sizeof text, " The screen needs 80x25; this terminal has %dx%d. ", cols_, rows_);
    out.add(text, std::min<std::size_t>(std::strlen(text), static_cast<std::size_t>(cols_)));
    out.add("\x1b[0m\x1b[K");
    curAttr_ = -1;
    curRow_ = curCol_ = -1;
    noticeShown_ = true;
  }
  // The cursor: where the BIOS has it on page 0, when it is on view.
  const bool visible = f.cursorRow >= 0 && f.cursorRow < rows && f.cursorCol >= 0 && f.cursorCol < cols;
  if (visible) {
    // DECSCUSR 1 is a blinking block and 3 a blinking underline.
    const int style = f.blockCursor ? 1 : 3;
    if (caps_.cursorStyles && style != shownStyle_) {
      out.add("\x1b[");
      out.number(static_cast<unsigned>(style));
      out.add(" q");
      shownStyle_ = style;
    }
    // Any drawing leaves the terminal cursor after the last cell written, so the cursor is moved
    // back and shown again.
    if (f.cursorRow != shownCursorRow_ || f.cursorCol != shownCursorCol_ || cursorHidden) {
      moveTo(f.cursorRow, f.cursorCol, out);
      if (shownCursorRow_ < 0) out.add(caps_.showCursor);
      shownCursorRow_ = f.cursorRow;
      shownCursorCol_ = f.cursorCol;
    }
  } else if (shownCursorRow_ != -1) {
    out.add(caps_.hideCursor);
    shownCursorRow_ = -1;
  }
}

// Finds the last row holding any non-blank cell. For each row up to it, trims trailing blank cells
// within cols, then writes the remaining cells, with an attribute sequence at each change. Each
// line ends with a reset and CR LF; a wholly blank screen writes nothing.
void Renderer::finalScreen(const Frame& f, int colours, int cols, Out& out) {
  if (cols > 80) cols = 80;
  int lastRow = -1;
  for (int r = 0; r < 25; ++r) {
    for (int c = 0; c < 80; ++c) {
      const std::size_t i = static_cast<std::size_t>(r * 80 + c) * 2;
      if (!blankCell(f.cells[i], f.cells[i + 1], f.colour, f.blink)) {
        lastRow = r;
        break;
      }
    }
  }
  for (int r = 0; r <= lastRow; ++r) {
    int end = cols;
    while (end > 0) {
      const std::size_t i = static_cast<std::size_t>(r * 80 + end - 1) * 2;
      if (!blankCell(f.cells[i], f.cells[i + 1], f.colour, f.blink)) break;
      --end;
    }
    // -1 forces a sequence at each row's first cell, since the previous line ended with a reset.
    int attr = -1;
    for (int c = 0; c < end; ++c) {
      const std::size_t i = static_cast<std::size_t>(r * 80 + c) * 2;
      if (f.cells[i + 1] != attr) {
        attr = f.cells[i + 1];
        attribute(static_cast<std::uint8_t>(attr), f.colour, f.blink, colours, out);
      }
      out.add(glyphUtf8(shownChar(f.cells[i], f.cells[i + 1], f.colour)));
    }
    out.add("\x1b[0m\r\n");
  }
}

}  // namespace platform::pc
