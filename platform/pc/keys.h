// Keys as the keyboard BIOS reports them: a character code and the scan
// code of a US keyboard, packed as scan * 256 + character.
#pragma once
#include <cstdint>
#include <string_view>

namespace platform::pc {

constexpr std::uint16_t makeKey(std::uint8_t ascii, std::uint8_t scan) {
  return static_cast<std::uint16_t>(scan << 8 | ascii);
}
constexpr std::uint8_t keyAscii(std::uint16_t key) { return static_cast<std::uint8_t>(key & 0xFF); }
constexpr std::uint8_t keyScan(std::uint16_t key) { return static_cast<std::uint8_t>(key >> 8); }

// The key that types the code page 437 character ch: printable ASCII with
// its US scan code, control codes as Enter, Tab, Esc, Backspace or the
// Ctrl-letter, and everything else (typed with Alt on the keypad) with scan 0.
std::uint16_t keyForChar(std::uint8_t ch);

// Named keys of the key script ("Enter", "F1", "Ctrl-A", "Shift-Tab", ...),
// case-insensitive. The grey cursor keys come with character E0h, as an
// enhanced keyboard gives them.
bool namedKey(std::string_view name, std::uint16_t& key);

// Alt with a letter, digit, '-' or '='; 0 when there is no such key.
std::uint16_t altKey(std::uint8_t ch);

// Scan codes used by the terminal decoder.
namespace scan {
constexpr std::uint8_t esc = 0x01, backspace = 0x0E, tab = 0x0F, enter = 0x1C, space = 0x39;
constexpr std::uint8_t f1 = 0x3B, f11 = 0x85, f12 = 0x86;
constexpr std::uint8_t home = 0x47, up = 0x48, pgUp = 0x49, left = 0x4B, right = 0x4D, end = 0x4F,
                       down = 0x50, pgDn = 0x51, ins = 0x52, del = 0x53;
}  // namespace scan

// A cursor-block key (Home, arrows, Ins, Del, ...) with Shift, Ctrl or Alt
// (modifier bits 1 Shift, 2 Alt, 4 Ctrl as terminals report them, minus 1).
std::uint16_t cursorKey(std::uint8_t baseScan, unsigned modifiers);
// F1..F12 (n = 1..12) with modifiers as above.
std::uint16_t functionKey(unsigned n, unsigned modifiers);

}  // namespace platform::pc
