// The emulated PC under the support library: text adapter memory, the BIOS
// data fields the library reads, the video BIOS calls it makes, the keyboard
// BIOS, the mouse driver and the clock. Whether a terminal or a key script
// stands behind it is not visible here.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace platform::pc {

// BIOS data area fields (segment 0040h).
struct BiosData {
  std::uint8_t keyFlags = 0;         // 0017: Insert, Caps, Num, Scroll, Alt, Ctrl, LShift, RShift
  std::uint8_t videoMode = 3;        // 0049
  std::uint16_t columns = 80;        // 004A
  std::uint16_t pageLength = 4096;   // 004C
  std::uint16_t pageStart = 0;       // 004E
  std::array<std::uint16_t, 8> cursorPos{};  // 0050: row * 256 + column, 0-based, per page
  std::uint16_t cursorShape = 0x0607;  // 0060: start line * 256 + end line; start bit 5 hides it
  std::uint8_t activePage = 0;       // 0062
  std::uint16_t crtPort = 0x3D4;     // 0063: 3D4h colour, 3B4h monochrome
  std::uint8_t modeControl = 0x09;   // 0065
  std::uint8_t rowsLess1 = 24;       // 0084
  std::uint8_t egaInfo = 0x60;       // 0087
  std::uint8_t keyFlags3 = 0x10;     // 0096: bit 4 enhanced keyboard
};

BiosData& bios();
bool colourAdapter();  // a VGA at B800h; otherwise a monochrome adapter at B000h

// The adapter's text memory, from its segment start: 32 KiB (8 pages of
// 4096 bytes) on the colour adapter, 4 KiB on the monochrome one.
std::span<std::uint8_t> videoMemory();
// Page 0 as shown, 25 rows of 80 cells.
std::span<const std::uint8_t, 4000> visiblePage();

// Video BIOS.
void setVideoMode(std::uint8_t mode);  // clears the memory, homes the cursors
void loadFont8x8();                    // 43/50-line text on the VGA
// EGA information (int 10h AH=12h BL=10h): false on an adapter without it.
bool egaInformation(std::uint8_t& bl, std::uint8_t& bh, std::uint8_t& cl);
void setBlinkBit(bool blink);          // int 10h AX=1003h
void writeModeControl(std::uint8_t value);  // the mode-control register
bool blinking();  // what bit 7 of an attribute does now: true blink, false bright background
void setCursorShape(std::uint16_t shape);
void setCursorPos(std::uint8_t page, std::uint8_t row, std::uint8_t col);  // 0-based

// A service changed video memory; lets a terminal show long work in
// progress. Cheap.
void videoWritten();

// Display status register: waits for count retrace starts. cellSync is the
// per-cell wait of unsynchronised writes; it does not count as a pause in
// which the screen is shown.
void waitRetrace(std::uint32_t count);
void cellSync();

// Keyboard BIOS. keyCheck is one poll: it may take in input (and, on a
// terminal, show the screen; a second poll in one timer tick that finds
// nothing sleeps until input comes or the tick ends). waiting says the
// caller waits for a key (GETKEY, KEYINSET) rather than polling (POLLKEY).
// enhanced selects functions 10h/11h (E0h grey keys kept) over 00h/01h.
bool keyCheck(std::uint16_t& key, bool enhanced, bool waiting);
std::uint16_t keyRead(bool enhanced);  // waits for a key and removes it
// A look at the keyboard by a program busy with other work (a long write):
// takes in input without waiting for it, and a used-up key script does not
// end the run. As keyCheck otherwise.
bool keyGlance(std::uint16_t& key, bool enhanced);

// Mouse driver (int 33h), pixels of a 640 x 200 virtual screen.
bool mousePresent();
void mouseShow();
void mouseHide();
bool mouseVisible();
void mouseGet(std::int16_t& x, std::int16_t& y, std::uint16_t& buttons);  // AX=0003h
void mouseSet(std::int16_t x, std::int16_t y);                            // AX=0004h
std::uint16_t mousePresses(int button);  // AX=0005h: count since last read; 0 left, 1 right, 2 middle
void mouseLimitX(std::int16_t low, std::int16_t high);  // AX=0007h
void mouseLimitY(std::int16_t low, std::int16_t high);  // AX=0008h

// Clock: BIOS ticks since midnight, and waits for tick changes.
std::uint32_t ticks();
void waitTicks(std::uint32_t count);
std::string dateText();  // MM-DD-YYYY
std::string timeText();  // HH:MM:SS

// The speaker.
void beep();

// An outside program runs on the terminal in between: the terminal is
// given back as it was, then taken again and repainted.
void releaseScreen();
void reclaimScreen();

}  // namespace platform::pc
