#include <algorithm>

#include "support/text.h"

// Case rules know only the ASCII letters: code page 437 accented letters stay.
namespace {

bool isUpper(std::uint8_t c) { return c >= 'A' && c <= 'Z'; }
bool isLower(std::uint8_t c) { return c >= 'a' && c <= 'z'; }

// Shared by TRIMLEN and TRIMLENB; cut tells which bytes may go.
template <typename Cut>
void trim(std::string& text, std::int16_t mode, std::int16_t& len, Cut cut) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  if (mode & 2) {
    while (end > 0 && cut(static_cast<std::uint8_t>(text[end - 1]))) --end;
  }
  if (mode & 1) {
    while (begin < end && cut(static_cast<std::uint8_t>(text[begin]))) ++begin;
    // What is kept moves to the front; the bytes behind it stay as they were.
    if (begin > 0) std::copy(text.begin() + begin, text.begin() + end, text.begin());
  }
  // A string longer than a 16-bit length can hold reports the largest one.
  len = static_cast<std::int16_t>(std::min<std::size_t>(end - begin, 32767));
}

}  // namespace

void UPCASE(std::string& text) {
  for (char& ch : text) {
    if (isLower(static_cast<std::uint8_t>(ch))) ch = static_cast<char>(ch - 32);
  }
}

void PROPCASE(std::string& text) {
  bool inWord = false;
  for (char& ch : text) {
    const auto c = static_cast<std::uint8_t>(ch);
    if (isUpper(c) || isLower(c)) {
      if (!inWord && isLower(c)) ch = static_cast<char>(c - 32);
      if (inWord && isUpper(c)) ch = static_cast<char>(c + 32);
      inWord = true;
    } else {
      inWord = false;
    }
  }
}

void TRIMLEN(std::string& text, std::int16_t mode, std::int16_t& len) {
  trim(text, mode, len, [](std::uint8_t c) { return c <= 0x20; });
}

void TRIMLENB(std::string& text, std::int16_t mode, std::int16_t& len) {
  trim(text, mode, len, [](std::uint8_t c) { return c == 0x20; });
}
