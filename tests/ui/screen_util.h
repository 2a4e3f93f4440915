// Reading the screen back in the tests of the window routines.
#pragma once
#include <cstdint>
#include <string>

#include "support/screen.h"

namespace uitest {

// Page 0 read back with SAVESCRN, or a screen image drawn into.
struct Shot {
  ScreenImage image;
  std::uint8_t ch(int row, int col) const { return image.bytes[static_cast<std::size_t>(((row - 1) * 80 + col - 1) * 2)]; }
  std::uint8_t attr(int row, int col) const {
    return image.bytes[static_cast<std::size_t>(((row - 1) * 80 + col - 1) * 2 + 1)];
  }
  // Characters of columns from..to of a row.
  std::string text(int row, int from, int to) const {
    std::string s;
    for (int c = from; c <= to; ++c) s += static_cast<char>(ch(row, c));
    return s;
  }
};

inline Shot screenNow() {
  Shot s;
  SAVESCRN(s.image, 0, 1);
  return s;
}

inline Shot fromBytes(const std::array<std::uint8_t, 4000>& bytes) {
  Shot s;
  s.image.bytes = bytes;
  return s;
}

// Every cell holds c in attribute a.
inline void fill(char c, std::int16_t a) { PRINTAT(std::string(2000, c), 1, 1, a, 0, 1); }
inline ScreenImage filledImage(char c, std::uint8_t a) {
  ScreenImage img;
  for (std::size_t i = 0; i < img.bytes.size(); i += 2) {
    img.bytes[i] = static_cast<std::uint8_t>(c);
    img.bytes[i + 1] = a;
  }
  return img;
}

inline std::string chars(std::initializer_list<int> codes) {
  std::string s;
  for (int c : codes) s += static_cast<char>(c);
  return s;
}
inline std::string times(int code, int n) { return std::string(static_cast<std::size_t>(n), static_cast<char>(code)); }

}  // namespace uitest
