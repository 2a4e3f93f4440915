#include "support/itemread.h"

#include <utility>

// The reading rules of the suite's item files (TARVIK.V4, TARVIK.HLP), as
// the BASIC of the original suite read them with INPUT #:
// - A 1Ah byte ends the file; NUL bytes are dropped wherever they stand.
// - Text: blanks, tabs and LFs before it are skipped. A quoted text runs to
//   the next quote (commas, CR and LF included; no closing quote: to the
//   end); after it blanks and one comma, or one CR and its LF, are consumed.
//   An unquoted text runs to the next comma or CR (a CR takes a following LF
//   along); LFs inside it are dropped and blanks at its end removed.
// - Number: blanks, tabs, CRs and LFs before it are skipped (as BASIC does
//   for numbers, so empty lines between numbers do not count as items). It
//   runs to the next comma, blank, tab, CR or LF; then blanks and tabs and one
//   comma, or one CR (with its LF), or one LF are consumed.
// - A number is an optional sign, decimal digits and an optional fraction;
//   a fraction is rounded to the nearest integer, an exact half to the even
//   one, as BASIC assigns to an integer. Anything else, an empty item (a
//   comma straight away) included, is itemNotNumber: a missing setting is
//   better reported than read as 0.
// - Every item either consumes at least one byte or is itemPastEnd, so no
//   input can make a caller loop.

namespace {

constexpr char eofByte = '\x1A';

bool isBlank(char c) { return c == ' '; }

// The number in token, rounded half to even into value. False when token is
// not a number; outOfRange when it is one outside -32768..32767.
bool parseNumber(const std::string& token, std::int16_t& value, bool& outOfRange) {
  std::size_t i = 0;
  bool negative = false;
  if (i < token.size() && (token[i] == '+' || token[i] == '-')) negative = token[i++] == '-';
  // The magnitude is kept only while it can matter; beyond 40000 it is
  // out of range whatever follows.
  long whole = 0;
  std::size_t digits = 0;
  while (i < token.size() && token[i] >= '0' && token[i] <= '9') {
    if (whole < 40000) whole = whole * 10 + (token[i] - '0');
    ++i, ++digits;
  }
  int firstFraction = -1;  // first digit after the point, -1 when none
  bool restNonZero = false;
  if (i < token.size() && token[i] == '.') {
    ++i;
    while (i < token.size() && token[i] >= '0' && token[i] <= '9') {
      if (firstFraction < 0) {
        firstFraction = token[i] - '0';
      } else if (token[i] != '0') {
        restNonZero = true;
      }
      ++i, ++digits;
    }
  }
  if (digits == 0 || i != token.size()) return false;
  if (firstFraction > 5 || (firstFraction == 5 && (restNonZero || whole % 2 == 1))) ++whole;
  const long signedValue = negative ? -whole : whole;
  if (signedValue < -32768 || signedValue > 32767) {
    outOfRange = true;
    return true;
  }
  outOfRange = false;
  value = static_cast<std::int16_t>(signedValue);
  return true;
}

}  // namespace

const char* itemStatusText(int status) {
  switch (status) {
    case itemOk: return "no error";
    case itemNoFile: return "the file cannot be opened or read";
    case itemPastEnd: return "the file ends too early";
    case itemNotNumber: return "an item is not a number";
    case itemOutOfRange: return "a number is outside -32768 to 32767";
    default: return "unknown item error";
  }
}

ItemReader::ItemReader(std::string bytes) {
  const std::size_t end = bytes.find(eofByte);
  if (end != std::string::npos) bytes.resize(end);
  std::erase(bytes, '\0');
  data_ = std::move(bytes);
}

int ItemReader::readText(std::string& value) {
  while (pos_ < data_.size() && (isBlank(data_[pos_]) || data_[pos_] == '\t' || data_[pos_] == '\n')) ++pos_;
  if (pos_ >= data_.size()) return itemPastEnd;
  std::string text;
  if (data_[pos_] == '"') {
    const std::size_t close = data_.find('"', pos_ + 1);
    const std::size_t stop = close == std::string::npos ? data_.size() : close;
    text.assign(data_, pos_ + 1, stop - pos_ - 1);
    pos_ = close == std::string::npos ? data_.size() : close + 1;
    while (pos_ < data_.size() && isBlank(data_[pos_])) ++pos_;
    if (pos_ < data_.size() && data_[pos_] == ',') {
      ++pos_;
    } else if (pos_ < data_.size() && data_[pos_] == '\r') {
      ++pos_;
      if (pos_ < data_.size() && data_[pos_] == '\n') ++pos_;
    }
  } else {
    while (pos_ < data_.size() && data_[pos_] != ',' && data_[pos_] != '\r') {
      if (data_[pos_] != '\n') text += data_[pos_];
      ++pos_;
    }
    if (pos_ < data_.size()) {
      const bool cr = data_[pos_] == '\r';
      ++pos_;
      if (cr && pos_ < data_.size() && data_[pos_] == '\n') ++pos_;
    }
    while (!text.empty() && isBlank(text.back())) text.pop_back();
  }
  value = std::move(text);
  ++items_;
  return itemOk;
}

int ItemReader::readInt(std::int16_t& value) {
  auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (pos_ < data_.size() && space(data_[pos_])) ++pos_;
  if (pos_ >= data_.size()) return itemPastEnd;
  const std::size_t start = pos_;
  while (pos_ < data_.size() && data_[pos_] != ',' && !space(data_[pos_])) ++pos_;
  const std::string token = data_.substr(start, pos_ - start);
  while (pos_ < data_.size() && (isBlank(data_[pos_]) || data_[pos_] == '\t')) ++pos_;
  if (pos_ < data_.size()) {
    const char c = data_[pos_];
    if (c == ',' || c == '\n') {
      ++pos_;
    } else if (c == '\r') {
      ++pos_;
      if (pos_ < data_.size() && data_[pos_] == '\n') ++pos_;
    }
  }
  bool outOfRange = false;
  std::int16_t number = 0;
  if (!parseNumber(token, number, outOfRange)) return itemNotNumber;
  if (outOfRange) return itemOutOfRange;
  value = number;
  ++items_;
  return itemOk;
}
