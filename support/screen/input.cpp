// Keyboard, mouse and clock services on the keyboard BIOS, the mouse
// driver and the timer.
#include <cstdint>
#include <string>

#include "platform/pc/pc.h"
#include "support/clock.h"
#include "support/input.h"

namespace pc = platform::pc;

namespace {

// Keyboard and mouse facts probed once and then reused by the key routines: an enhanced keyboard
// shows as bit 10h of the BIOS keyFlags3, and the mouse as the driver's presence.
struct Setup {
  bool done = false;
  bool enhanced = false;
  bool mouse = false;
};
Setup setup;

// Probes only on the first call. GETKEY, POLLKEY and BUSYKEY call it before they touch the
// keyboard, so readKey and keyStep can rely on setup being filled; KEYINSET, the lock and shift
// routines and the mouse routines do not call it.
void makeSetup() {
  if (setup.done) return;
  setup.enhanced = (pc::bios().keyFlags3 & 0x10) != 0;
  setup.mouse = pc::mousePresent();
  setup.done = true;
}

// Always sets both outputs: the driver's press counts for buttons 0 and 1, narrowed to 16 bits, or
// zeros when the mouse is not wanted.
void readPresses(bool wanted, std::int16_t& left, std::int16_t& right) {
  if (wanted) {
    left = static_cast<std::int16_t>(pc::mousePresses(0));
    right = static_cast<std::int16_t>(pc::mousePresses(1));
  } else {
    left = right = 0;
  }
}

// Takes the waiting key: its character and scan code, the 0xE0 of the
// enhanced keyboard's grey keys read as 0.
void readKey(std::int16_t& ascii, std::int16_t& scan) {
  const std::uint16_t key = pc::keyRead(setup.enhanced);
  std::uint8_t c = key & 0xFF;
  const std::uint8_t s = static_cast<std::uint8_t>(key >> 8);
  if (c == 0xE0 && s != 0) c = 0;
  ascii = c;
  scan = s;
}

// Step 2 of GETKEY: a waiting key with the press counters, if there is one.
bool keyStep(std::int16_t mouse, bool waiting, std::int16_t& ascii, std::int16_t& scan, std::int16_t& left,
             std::int16_t& right) {
  std::uint16_t key = 0;
  // The value keyCheck leaves in key is not used; readKey takes the key itself. When no key is
  // waiting, the outputs are untouched and the caller fills them.
  if (!pc::keyCheck(key, setup.enhanced, waiting)) return false;
  readKey(ascii, scan);
  readPresses(setup.mouse && mouse != 0, left, right);
  return true;
}

// Every flag output in this file uses -1 for set and 0 for clear.
std::int16_t flag(bool on) { return on ? -1 : 0; }

}  // namespace

// Loops until a key arrives or, when mouse is non-zero and a mouse exists, a button press does. A
// key is checked first in each pass, so it wins when both are pending. A mouse return reports
// ascii and scan as 0. Without a mouse, only a key ends the loop.
void GETKEY(std::int16_t mouse, std::int16_t& ascii, std::int16_t& scan, std::int16_t& left,
            std::int16_t& right) {
  makeSetup();
  for (;;) {
    if (keyStep(mouse, true, ascii, scan, left, right)) return;
    if (setup.mouse && mouse != 0) {
      std::int16_t l = 0, r = 0;
      readPresses(true, l, r);
      if (l != 0 || r != 0) {
        ascii = scan = 0;
        left = l;
        right = r;
        return;
      }
    }
  }
}

// Never loops: a waiting key is handled as in one pass of GETKEY. Otherwise ascii and scan are 0
// and the counters are still read, so a press is reported beside an empty key.
void POLLKEY(std::int16_t mouse, std::int16_t& ascii, std::int16_t& scan, std::int16_t& left,
             std::int16_t& right) {
  makeSetup();
  if (keyStep(mouse, false, ascii, scan, left, right)) return;
  ascii = scan = 0;
  readPresses(setup.mouse && mouse != 0, left, right);
}

// Both outputs are zeroed first, so "no key" reads as 0 and 0.
void BUSYKEY(std::int16_t& ascii, std::int16_t& scan) {
  makeSetup();
  std::uint16_t key = 0;
  ascii = scan = 0;
  if (!pc::keyGlance(key, setup.enhanced)) return;
  readKey(ascii, scan);
}

// Loops until a key's character, with a to z folded to upper case, is in allowed, then stores it
// in answer's first byte: with allowed "YN", pressing y stores Y. An empty allowed accepts any
// key. Keys with a zero character are skipped. An empty answer has no byte to store into and
// returns at once.
void KEYINSET(const std::string& allowed, std::string& answer) {
  if (answer.empty()) return;
  for (;;) {
    std::uint8_t c = pc::keyRead(false) & 0xFF;
    if (c == 0) continue;
    if (c >= 'a' && c <= 'z') c = static_cast<std::uint8_t>(c - 'a' + 'A');
    if (allowed.empty() || allowed.find(static_cast<char>(c)) != std::string::npos) {
      answer[0] = static_cast<char>(c);
      return;
    }
  }
}

void GETLOCKS(std::int16_t& insert, std::int16_t& caps, std::int16_t& num, std::int16_t& scroll) {
  const std::uint8_t f = pc::bios().keyFlags;
  insert = flag(f & 0x80);
  caps = flag(f & 0x40);
  num = flag(f & 0x20);
  scroll = flag(f & 0x10);
}

void SETLOCKS(std::int16_t insert, std::int16_t caps, std::int16_t num, std::int16_t scroll) {
  std::uint8_t& f = pc::bios().keyFlags;
  // The low nibble, which holds the shift, ctrl and alt bits that GETSHIFT reads, is kept. Any
  // non-zero argument, not only -1, turns its lock on.
  f = static_cast<std::uint8_t>((f & 0x0F) | (insert ? 0x80 : 0) | (caps ? 0x40 : 0) | (num ? 0x20 : 0) |
                                (scroll ? 0x10 : 0));
}

void GETSHIFT(std::int16_t& lshift, std::int16_t& rshift, std::int16_t& ctrl, std::int16_t& alt) {
  const std::uint8_t f = pc::bios().keyFlags;
  lshift = flag(f & 0x02);
  // Right shift is bit 01h and left shift is bit 02h, the reverse of the argument order.
  rshift = flag(f & 0x01);
  ctrl = flag(f & 0x04);
  alt = flag(f & 0x08);
}

void MOUSEON() { pc::mouseShow(); }
void MOUSEOFF() { pc::mouseHide(); }

void MOUSEPOS(std::int16_t& row, std::int16_t& col) {
  std::int16_t x = 0, y = 0;
  std::uint16_t buttons = 0;
  pc::mouseGet(x, y, buttons);
  // Driver pixels map to 1-based cells of 8 pixels each: x from 0 to 7 is column 1, and x 632 is
  // column 80.
  col = static_cast<std::int16_t>(x / 8 + 1);
  row = static_cast<std::int16_t>(y / 8 + 1);
}

void MOUSESET(std::int16_t row, std::int16_t col) {
  // The inverse of MOUSEPOS, aimed 3 pixels into the cell: row 1, column 1 gives pixel 3,3, which
  // MOUSEPOS reads back as 1,1.
  pc::mouseSet(static_cast<std::int16_t>((col - 1) * 8 + 3), static_cast<std::int16_t>((row - 1) * 8 + 3));
}

void MOUSEWIN(std::int16_t top, std::int16_t left, std::int16_t bottom, std::int16_t right) {
  // Each limit is the top-left pixel of its corner cell: right 80 gives 632.
  pc::mouseLimitX(static_cast<std::int16_t>((left - 1) * 8), static_cast<std::int16_t>((right - 1) * 8));
  pc::mouseLimitY(static_cast<std::int16_t>((top - 1) * 8), static_cast<std::int16_t>((bottom - 1) * 8));
}

void MOUSEBTN(std::int16_t& left, std::int16_t& right) {
  std::int16_t x = 0, y = 0;
  std::uint16_t buttons = 0;
  pc::mouseGet(x, y, buttons);
  // Driver button bits are 1 for left, 2 for right and 4 for middle.
  left = flag(buttons & 1);
  right = flag(buttons & 2);
}

void MOUSEBT3(std::int16_t& left, std::int16_t& middle, std::int16_t& right) {
  std::int16_t x = 0, y = 0;
  std::uint16_t buttons = 0;
  pc::mouseGet(x, y, buttons);
  left = flag(buttons & 1);
  middle = flag(buttons & 4);
  right = flag(buttons & 2);
}

// The count is reinterpreted as unsigned, so -1 waits 65535 ticks.
void TICKWAIT(std::int16_t ticks) { pc::waitTicks(static_cast<std::uint16_t>(ticks)); }

void RETRACE(std::int32_t count) { pc::waitRetrace(static_cast<std::uint32_t>(count)); }

std::string dateText() { return pc::dateText(); }
std::string timeText() { return pc::timeText(); }
std::uint32_t tickCount() { return pc::ticks(); }
