#include "platform/settings.h"
#include "support/text.h"

// The password key and mask are host settings so that a site can choose its
// own; every program of the system reads the same two variables. The mask has
// bit 7 set: scrambled ASCII text and blank padding then never hold a blank
// or a control byte, so trimming the stored field never eats a character.
namespace {

constexpr const char* defaultKey = "XQZJKV";
constexpr std::uint8_t defaultMask = 181;  // B5h

struct Scrambling {
  std::string key = defaultKey;
  std::uint8_t mask = defaultMask;
};

// Reads both settings. A malformed one leaves its default in place and
// answers false with a reason naming it.
bool readSettings(Scrambling& s, std::string& problem) {
  s = Scrambling{};
  bool ok = true;
  if (const char* key = platform::setting("TARVIK_PWKEY")) {
    std::string k = key;
    bool good = k.size() == 6;
    for (char c : k) good = good && c >= 'A' && c <= 'Z';
    if (good) {
      s.key = k;
    } else {
      problem = platform::settingSource("TARVIK_PWKEY") + "TARVIK_PWKEY must be exactly six upper-case letters A to Z";
      ok = false;
    }
  }
  if (const char* mask = platform::setting("TARVIK_PWMASK")) {
    const std::string m = mask;
    // At most three digits are summed, so no text can overflow the value.
    bool good = !m.empty() && m.size() <= 3;
    int value = 0;
    for (std::size_t i = 0; good && i < m.size(); ++i) {
      good = m[i] >= '0' && m[i] <= '9';
      value = value * 10 + (m[i] - '0');
    }
    if (good && value <= 255) {
      s.mask = static_cast<std::uint8_t>(value);
    } else if (ok) {
      problem = platform::settingSource("TARVIK_PWMASK") + "TARVIK_PWMASK must be a decimal number from 0 to 255";
      ok = false;
    }
  }
  return ok;
}

Scrambling& current() {
  static Scrambling s = [] {
    Scrambling r;
    std::string ignored;
    readSettings(r, ignored);
    return r;
  }();
  return s;
}

}  // namespace

bool scrambleStart(std::string& problem) {
  Scrambling s;
  const bool ok = readSettings(s, problem);
  current() = s;
  return ok;
}

const std::string& passwordKey() { return current().key; }

std::uint8_t scrambleMask() { return current().mask; }

void SCRAMBLE(std::string& text, const std::string& key) {
  if (text.empty() || key.empty()) return;
  const std::uint8_t mask = scrambleMask();
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto k = static_cast<std::uint8_t>(key[i % key.size()]);
    text[i] = static_cast<char>(static_cast<std::uint8_t>(text[i]) ^ k ^ mask);
  }
}
