// Code page 437 and Unicode: the glyph each byte shows, and the byte a
// typed Unicode character stands for.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace platform::pc {

// The glyph of a code page 437 byte (0 shows as a blank), as UTF-8.
const std::string& glyphUtf8(std::uint8_t ch);
char32_t glyph(std::uint8_t ch);
// The code page 437 byte for a Unicode character, if the code page holds it.
// Control characters 0..31 and 127 map to themselves.
std::optional<std::uint8_t> fromUnicode(char32_t cp);
// Appends cp as UTF-8.
void appendUtf8(std::string& out, char32_t cp);

}  // namespace platform::pc
