/*
 * Turns characters, key names and modifier combinations into BIOS key words of a US keyboard, with
 * the scan code in the high byte and the character in the low byte. printableScan holds a
 * 128-entry table from ASCII character to scan code, which keyForChar and altKey consult.
 * cursorKey and functionKey compute scan codes from a base plus an offset chosen by the modifier
 * bits (1 Shift, 2 Alt, 4 Ctrl). namedKey lowercases a script name, tries a fixed table of plain
 * keys, then strips at most one ctrl-, alt- or shift- prefix and passes the rest to functionKey,
 * keyForChar, altKey or cursorKey.
 */
#include "platform/pc/keys.h"

#include <array>
#include <cctype>
#include <string>

namespace platform::pc {

namespace {

// US layout: scan code of the key for each printable ASCII character.
std::uint8_t printableScan(std::uint8_t ch) {
  // The table is built once, on the first call, by the immediately invoked lambda. Entries no row
  // string sets stay 0, so control characters get scan 0.
  static const std::array<std::uint8_t, 128> table = [] {
    std::array<std::uint8_t, 128> t{};
    auto set = [&t](const char* chars, std::uint8_t first) {
      // Gives each character of the string the next scan code from first: "qwertyuiop[]" makes q
      // 10h, w 11h, up to ']' at 1Bh. The shifted rows start at the same code, so '!' and '1' both
      // get 02h.
      for (std::uint8_t s = first; *chars; ++chars, ++s) t[static_cast<unsigned char>(*chars)] = s;
    };
    set("1234567890-=", 0x02);
    set("!@#$%^&*()_+", 0x02);
    set("qwertyuiop[]", 0x10);
    set("QWERTYUIOP{}", 0x10);
    set("asdfghjkl;'`", 0x1E);
    set("ASDFGHJKL:\"~", 0x1E);
    set("\\zxcvbnm,./", 0x2B);
    set("|ZXCVBNM<>?", 0x2B);
    // Space is in none of the row strings, so it is set on its own.
    t[' '] = scan::space;
    return t;
  }();
  // Bytes from 128 up, the upper half of code page 437, get scan 0.
  return ch < 128 ? table[ch] : 0;
}

// The cast to unsigned char keeps tolower defined for bytes above 127.
std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

// The switch must come before the Ctrl-letter rule below: 08h, 09h and 0Dh lie in 1 to 26 and
// would otherwise get the scan codes of 'h', 'i' and 'm'.
std::uint16_t keyForChar(std::uint8_t ch) {
  switch (ch) {
    case 0x08: return makeKey(0x08, scan::backspace);
    case 0x09: return makeKey(0x09, scan::tab);
    case 0x0D: return makeKey(0x0D, scan::enter);
    case 0x1B: return makeKey(0x1B, scan::esc);
    case 0x7F: return makeKey(0x7F, scan::backspace);  // Ctrl-Backspace
    case 0x00: return makeKey(0x00, 0x03);             // Ctrl-2
    case 0x1C: return makeKey(0x1C, 0x2B);             // Ctrl-backslash
    case 0x1D: return makeKey(0x1D, 0x1B);             // Ctrl-]
    case 0x1E: return makeKey(0x1E, 0x07);             // Ctrl-6
    case 0x1F: return makeKey(0x1F, 0x0C);             // Ctrl-minus
    default: break;
  }
  // Ctrl-letter: code n maps to the nth letter, so 01h takes the scan of 'a' (1Eh) and gives
  // 1E01h.
  if (ch >= 1 && ch <= 26) return makeKey(ch, printableScan(static_cast<std::uint8_t>('a' + ch - 1)));
  // Printable ASCII keeps its US scan code; anything else gets scan 0, so 80h gives 0080h.
  return makeKey(ch, printableScan(ch));
}

std::uint16_t altKey(std::uint8_t ch) {
  // Uppercase is folded first, so Alt-A and Alt-a give the same key.
  if (ch >= 'A' && ch <= 'Z') ch = static_cast<std::uint8_t>(ch - 'A' + 'a');
  if (ch >= 'a' && ch <= 'z') return makeKey(0, printableScan(ch));
  // The digit row is one run: '1' gives 78h and '9' 80h, and '0', '-' and '=' continue it at 81h,
  // 82h and 83h.
  if (ch >= '1' && ch <= '9') return makeKey(0, static_cast<std::uint8_t>(0x78 + ch - '1'));
  if (ch == '0') return makeKey(0, 0x81);
  if (ch == '-') return makeKey(0, 0x82);
  if (ch == '=') return makeKey(0, 0x83);
  // 0 means there is no such key; namedKey returns false on it.
  return 0;
}

// Shift alone leaves the base scan unchanged. Ctrl is tested before Alt, so Ctrl wins when both
// bits are set. A base that is not in the Ctrl switch keeps its own scan.
std::uint16_t cursorKey(std::uint8_t base, unsigned modifiers) {
  const bool ctrl = modifiers & 4, alt = modifiers & 2;
  std::uint8_t s = base;
  if (ctrl) {
    switch (base) {
      case scan::home: s = 0x77; break;
      case scan::up: s = 0x8D; break;
      case scan::pgUp: s = 0x84; break;
      case scan::left: s = 0x73; break;
      case scan::right: s = 0x74; break;
      case scan::end: s = 0x75; break;
      case scan::down: s = 0x91; break;
      case scan::pgDn: s = 0x76; break;
      case scan::ins: s = 0x92; break;
      case scan::del: s = 0x93; break;
      default: break;
    }
  } else if (alt) {
    // Alt with a grey key: scan + 50h, character 0.
    return makeKey(0, static_cast<std::uint8_t>(base + 0x50));
  }
  // Plain, Shift and Ctrl forms keep character E0h.
  return makeKey(0xE0, s);
}

std::uint16_t functionKey(unsigned n, unsigned modifiers) {
  // Any n outside 1 to 12 yields 0.
  if (n < 1 || n > 12) return 0;
  const bool shift = modifiers & 1, alt = modifiers & 2, ctrl = modifiers & 4;
  // F1 to F10 and F11 to F12 lie in separate scan runs, hence two branches. Alt wins over Ctrl,
  // and Ctrl over Shift: Ctrl-F3 gives 5Eh + 2 = 60h, so key 6000h.
  if (n <= 10) {
    std::uint8_t base = scan::f1;
    if (alt) base = 0x68;
    else if (ctrl) base = 0x5E;
    else if (shift) base = 0x54;
    return makeKey(0, static_cast<std::uint8_t>(base + n - 1));
  }
  std::uint8_t base = scan::f11;
  if (alt) base = 0x8B;
  else if (ctrl) base = 0x89;
  else if (shift) base = 0x87;
  // Shift-F12: 87h + 1 = 88h.
  return makeKey(0, static_cast<std::uint8_t>(base + n - 11));
}

bool namedKey(std::string_view name, std::uint16_t& key) {
  const std::string n = lower(name);
  struct Named {
    const char* name;
    std::uint16_t key;
  };
  static const Named table[] = {
      {"enter", makeKey(0x0D, scan::enter)},   {"esc", makeKey(0x1B, scan::esc)},
      {"tab", makeKey(0x09, scan::tab)},       {"shift-tab", makeKey(0, scan::tab)},
      {"backspace", makeKey(0x08, scan::backspace)}, {"space", makeKey(' ', scan::space)},
      {"up", makeKey(0xE0, scan::up)},         {"down", makeKey(0xE0, scan::down)},
      {"left", makeKey(0xE0, scan::left)},     {"right", makeKey(0xE0, scan::right)},
      {"home", makeKey(0xE0, scan::home)},     {"end", makeKey(0xE0, scan::end)},
      {"pgup", makeKey(0xE0, scan::pgUp)},     {"pgdn", makeKey(0xE0, scan::pgDn)},
      {"ins", makeKey(0xE0, scan::ins)},       {"del", makeKey(0xE0, scan::del)},
  };
  // Exact names are tried first. "shift-tab" must be listed here, since the prefix path below has
  // no case for a Shift with Tab.
  for (const auto& e : table) {
    if (n == e.name) {
      key = e.key;
      return true;
    }
  }
  // Something must follow the prefix, so "ctrl-" alone does not match.
  auto prefixed = [&n](const char* prefix, std::string& rest) {
    const std::string p(prefix);
    if (n.size() <= p.size() || n.compare(0, p.size(), p) != 0) return false;
    rest = n.substr(p.size());
    return true;
  };
  // Stops once v passes 12, so a long digit run cannot overflow. A leading zero is rejected: "f12"
  // gives 12, but "f01", "f0" and "f13" give 0.
  auto fnumber = [](const std::string& s) -> unsigned {
    if (s.size() < 2 || s[0] != 'f') return 0;
    unsigned v = 0;
    for (std::size_t i = 1; i < s.size(); ++i) {
      if (s[i] < '0' || s[i] > '9' || v > 12) return 0;
      v = v * 10 + static_cast<unsigned>(s[i] - '0');
    }
    return (s[1] != '0' && v >= 1 && v <= 12) ? v : 0;
  };
  std::string rest;
  unsigned modifiers = 0;
  // Only one prefix is stripped: "ctrl-alt-x" leaves "alt-x", which matches nothing below.
  if (prefixed("ctrl-", rest)) modifiers = 4;
  else if (prefixed("alt-", rest)) modifiers = 2;
  else if (prefixed("shift-", rest)) modifiers = 1;
  else rest = n;

  // Function keys accept any of the prefixes, or none, as in "F5".
  if (const unsigned f = fnumber(rest)) {
    key = functionKey(f, modifiers);
    return true;
  }
  // "ctrl-c" becomes code 3, and keyForChar gives it the scan code of 'c'.
  if (modifiers == 4 && rest.size() == 1 && rest[0] >= 'a' && rest[0] <= 'z') {
    key = keyForChar(static_cast<std::uint8_t>(rest[0] - 'a' + 1));
    return true;
  }
  if (modifiers == 2 && rest.size() == 1) {
    key = altKey(static_cast<std::uint8_t>(rest[0]));
    // key has already been set to 0 when altKey finds no key, as with "alt-!".
    return key != 0;
  }
  // Only Ctrl combines with grey names, and Ins and Del are not in this list; "shift-up" or
  // "alt-home" fall through to false.
  if (modifiers == 4) {
    static const struct {
      const char* name;
      std::uint8_t scan;
    } grey[] = {{"left", scan::left}, {"right", scan::right}, {"end", scan::end}, {"home", scan::home},
                {"pgup", scan::pgUp}, {"pgdn", scan::pgDn},   {"up", scan::up},   {"down", scan::down}};
    for (const auto& g : grey) {
      if (rest == g.name) {
        key = cursorKey(g.scan, 4);
        return true;
      }
    }
  }
  return false;
}

}  // namespace platform::pc
