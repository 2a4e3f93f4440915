#include "support/text.h"

// Fixed-format date and time text. Fields are two characters each; digits
// are neither checked when read nor limited when written, as callers pass
// values and texts of the right form. A text shorter than the form asks for
// reads as if the missing characters were "0" digits, so nothing is ever
// read outside the string.
namespace {

// Character n (1-based) of text; past the end a "0".
int charAt(const std::string& text, std::size_t n) {
  return n <= text.size() ? static_cast<std::uint8_t>(text[n - 1]) : '0';
}

// Accumulates the digits of characters first..last; the running value keeps
// only its low 8 bits before each multiplication (exact for two-digit fields
// and four-digit years up to 2559).
std::int16_t readDigits(const std::string& text, std::size_t first, std::size_t last) {
  int value = 0;
  for (std::size_t n = first; n <= last; ++n) value = (value & 0xFF) * 10 + (charAt(text, n) - '0');
  return static_cast<std::int16_t>(value);
}

// Writes "0" + v / 10 and "0" + v mod 10 at character n (1-based); the
// caller has checked that the text is long enough.
void writeTwo(std::string& text, std::size_t n, int v) {
  text[n - 1] = static_cast<char>(static_cast<std::uint8_t>('0' + v / 10));
  text[n] = static_cast<char>(static_cast<std::uint8_t>('0' + v % 10));
}

}  // namespace

void FMTDATE(std::int16_t month, std::int16_t day, std::int16_t year, std::string& text) {
  if (text.size() < 8) return;
  writeTwo(text, 1, month);
  text[2] = '/';
  writeTwo(text, 4, day);
  text[5] = '/';
  if (text.size() >= 10) {
    int y = year;
    if (y >= 0 && y <= 100) y += 1900;
    writeTwo(text, 7, y / 100);
    writeTwo(text, 9, y % 100);
  } else {
    writeTwo(text, 7, year % 100);
  }
}

void PARSDATE(std::int16_t& month, std::int16_t& day, std::int16_t& year, const std::string& text) {
  month = readDigits(text, 1, 2);
  day = readDigits(text, 4, 5);
  int y = text.size() == 10 ? readDigits(text, 7, 10) : readDigits(text, 7, 8);
  if (y <= 1900) y += 1900;
  year = static_cast<std::int16_t>(y);
}

void FMTTIME(std::int16_t hour, std::int16_t minute, std::int16_t second, std::string& text) {
  if (text.size() < 5) return;
  writeTwo(text, 1, hour);
  text[2] = ':';
  writeTwo(text, 4, minute);
  if (text.size() >= 8) {
    text[5] = ':';
    writeTwo(text, 7, second);
  }
}

void PARSTIME(std::int16_t& hour, std::int16_t& minute, std::int16_t& second, const std::string& text) {
  hour = readDigits(text, 1, 2);
  minute = readDigits(text, 4, 5);
  second = text.size() >= 8 ? readDigits(text, 7, 8) : 0;
}

void ELAPSED(const std::string& start, const std::string& end, std::string& result) {
  if (start.size() < 8 || end.size() < 8 || result.size() < 8) {
    for (char& ch : result) ch = '?';
    return;
  }
  int seconds = readDigits(end, 7, 8) - readDigits(start, 7, 8);
  int minutes = readDigits(end, 4, 5) - readDigits(start, 4, 5);
  int hours = readDigits(end, 1, 2) - readDigits(start, 1, 2);
  if (seconds < 0) seconds += 60, minutes -= 1;
  if (minutes < 0) minutes += 60, hours -= 1;
  if (hours < 0) hours += 24;
  writeTwo(result, 1, hours);
  result[2] = ':';
  writeTwo(result, 4, minutes);
  result[5] = ':';
  writeTwo(result, 7, seconds);
}
