/*
 * KeyDecoder keeps fed bytes in buf_, and next() decodes from its front: Esc goes to escape()
 * (which hands Esc [ to csi()), bytes below 0x80 become keys directly, and higher bytes go to
 * utf8() and then through code page 437. Each decoder answers Event, Skip or NeedMore and sets how
 * many bytes it used, and next() erases them. NeedMore keeps the bytes until timeout() sets
 * flush_. After that, a pending Esc becomes the Esc key and a cut UTF-8 byte is dropped, one byte
 * at a time.
 */
#include "platform/pc/keydecode.h"

#include <vector>

#include "platform/pc/cp437.h"
#include "platform/pc/keys.h"

namespace platform::pc {

namespace {

// Reads the byte as unsigned, so bytes from 0x80 up compare as 128 to 255.
unsigned char at(const std::string& s, std::size_t i) { return static_cast<unsigned char>(s[i]); }

// Splits on ';' or ':', reads empty fields as 0 and ignores other characters. The answer is never
// empty: "1;5" gives {1, 5}, ";2" gives {0, 2}, and "" gives {0}. Growth stops once a value
// reaches 100000.
std::vector<int> numbers(std::string_view params) {
  std::vector<int> out;
  int v = 0;
  bool any = false;
  for (char c : params) {
    if (c >= '0' && c <= '9') {
      if (v < 100000) v = v * 10 + (c - '0');
      any = true;
    } else if (c == ';' || c == ':') {
      out.push_back(any ? v : 0);
      v = 0;
      any = false;
    }
  }
  out.push_back(any ? v : 0);
  return out;
}

// xterm modifier parameter (1 + bits: 1 Shift, 2 Alt, 4 Ctrl) to the bits.
unsigned modifierBits(const std::vector<int>& p) {
  // Examples: "1;5" gives 5 - 1 = 4 (Ctrl), and "1;2" gives 1 (Shift). A missing parameter or a
  // value of 1 gives none.
  if (p.size() < 2 || p[1] < 2) return 0;
  return static_cast<unsigned>(p[1] - 1) & 7u;
}

std::uint16_t keyFor(std::uint8_t ch) {
  // DEL and BS both map to the Backspace key with character 8.
  if (ch == 0x7F || ch == 0x08) return makeKey(0x08, scan::backspace);  // what the Backspace key sends
  return keyForChar(ch);
}

}  // namespace

// Skip results drop their bytes and the loop goes on. Under flush only one byte goes on NeedMore,
// so a flushed "\x1b[" yields Esc, and '[' is then decoded as a key of its own. flush_ stays set
// only until the buffer runs empty.
bool KeyDecoder::next(InputEvent& ev) {
  while (!buf_.empty()) {
    std::size_t used = 1;
    Result r = Result::Skip;
    const unsigned char b = at(buf_, 0);
    if (b == 0x1B) {
      r = escape(ev, used);
    } else if (b < 0x80) {
      ev = InputEvent{InputEvent::Key, keyFor(b), 0, 0, 0};
      r = Result::Event;
    } else {
      r = utf8(ev, used);
    }
    if (r == Result::NeedMore) {
      if (!flush_) return false;
      // Nothing more is coming: an Esc stands alone, a cut UTF-8 character goes.
      if (b == 0x1B) {
        ev = InputEvent{InputEvent::Key, makeKey(0x1B, scan::esc), 0, 0, 0};
        r = Result::Event;
      } else {
        r = Result::Skip;
      }
      used = 1;
    }
    buf_.erase(0, used);
    if (buf_.empty()) flush_ = false;
    if (r == Result::Event) return true;
  }
  flush_ = false;
  return false;
}

// When a continuation byte is bad, used stays 1, so only the lead byte is dropped and the next
// byte is decoded afresh. Results below 0x80 are overlong forms of ASCII and are skipped. For
// example, C3 A9 gives cp 0xE9, which becomes its code page 437 byte with scan code 0.
KeyDecoder::Result KeyDecoder::utf8(InputEvent& ev, std::size_t& used) {
  const unsigned char c = at(buf_, 0);
  std::size_t n = 0;
  char32_t cp = 0;
  if ((c & 0xE0) == 0xC0) n = 2, cp = c & 0x1F;
  else if ((c & 0xF0) == 0xE0) n = 3, cp = c & 0x0F;
  else if ((c & 0xF8) == 0xF0) n = 4, cp = c & 0x07;
  else return Result::Skip;
  for (std::size_t i = 1; i < n; ++i) {
    if (i >= buf_.size()) return Result::NeedMore;
    if ((at(buf_, i) & 0xC0) != 0x80) return Result::Skip;
    cp = (cp << 6) | (at(buf_, i) & 0x3F);
  }
  used = n;
  const auto ch = fromUnicode(cp);
  if (!ch || cp < 0x80) return Result::Skip;
  ev = InputEvent{InputEvent::Key, makeKey(*ch, 0), 0, 0, 0};
  return Result::Event;
}

// Esc O is the SS3 form: "\x1bOP" is F1, and 'j' to 'y' index the keypad table from '*'. With any
// other third byte, Esc O is Alt-O and the third byte is decoded after it.
KeyDecoder::Result KeyDecoder::escape(InputEvent& ev, std::size_t& used) {
  if (buf_.size() < 2) return Result::NeedMore;
  const unsigned char b1 = at(buf_, 1);
  if (b1 == '[') return csi(ev, used);
  if (b1 == 'O') {
    if (buf_.size() < 3) return Result::NeedMore;
    const unsigned char f = at(buf_, 2);
    used = 3;
    std::uint16_t key = 0;
    switch (f) {
      case 'A': key = cursorKey(scan::up, 0); break;
      case 'B': key = cursorKey(scan::down, 0); break;
      case 'C': key = cursorKey(scan::right, 0); break;
      case 'D': key = cursorKey(scan::left, 0); break;
      case 'H': key = cursorKey(scan::home, 0); break;
      case 'F': key = cursorKey(scan::end, 0); break;
      case 'P': case 'Q': case 'R': case 'S': key = functionKey(f - 'P' + 1u, 0); break;
      case 'M': key = makeKey(0x0D, scan::enter); break;
      default:
        if (f >= 'j' && f <= 'y') {  // the keypad in application mode
          static const char pad[] = "*+,-./0123456789";
          key = keyForChar(static_cast<std::uint8_t>(pad[f - 'j']));
        } else {
          used = 2;  // Alt-O
          key = altKey('O');
        }
    }
    ev = InputEvent{InputEvent::Key, key, 0, 0, 0};
    return Result::Event;
  }
  // A printable second byte gives an Alt key only when altKey knows it (it answers nonzero).
  if (b1 >= 0x20 && b1 < 0x7F) {
    if (const std::uint16_t alt = altKey(b1)) {
      used = 2;
      ev = InputEvent{InputEvent::Key, alt, 0, 0, 0};
      return Result::Event;
    }
  }
  // Esc followed by something else: the Esc key, the rest decoded after it.
  used = 1;
  ev = InputEvent{InputEvent::Key, makeKey(0x1B, scan::esc), 0, 0, 0};
  return Result::Event;
}

KeyDecoder::Result KeyDecoder::csi(InputEvent& ev, std::size_t& used) {
  // Linux console F1..F5: Esc [ [ A..E.
  if (buf_.size() >= 3 && at(buf_, 2) == '[') {
    if (buf_.size() < 4) return Result::NeedMore;
    used = 4;
    const unsigned char f = at(buf_, 3);
    if (f < 'A' || f > 'E') return Result::Skip;
    ev = InputEvent{InputEvent::Key, functionKey(f - 'A' + 1u, 0), 0, 0, 0};
    return Result::Event;
  }
  // Parameter and intermediate bytes run from 0x20 to 0x3F, and a final byte from 0x40 to 0x7E.
  // Any other byte ends the skip before it, so that byte is decoded next.
  std::size_t i = 2;
  while (i < buf_.size() && at(buf_, i) >= 0x20 && at(buf_, i) <= 0x3F) ++i;
  if (i >= buf_.size()) return Result::NeedMore;
  const unsigned char f = at(buf_, i);
  if (f < 0x40 || f > 0x7E) {  // not a sequence after all
    used = i;
    return Result::Skip;
  }
  const std::string_view params(buf_.data() + 2, i - 2);
  used = i + 1;

  // Old X10 mouse report: Esc [ M and three bytes.
  if (f == 'M' && params.empty()) {
    if (buf_.size() < used + 3) return Result::NeedMore;
    const int cb = at(buf_, used) - 32, x = at(buf_, used + 1) - 32, y = at(buf_, used + 2) - 32;
    used += 3;
    if (cb & 64) return Result::Skip;  // wheel
    const int low = cb & 3;
    ev.row = y, ev.col = x, ev.key = 0;
    if (low == 3) ev.kind = InputEvent::MouseRelease, ev.button = -1;
    else ev.kind = (cb & 32) ? InputEvent::MouseMove : InputEvent::MousePress, ev.button = low == 0 ? 0 : low == 1 ? 2 : 1;
    return Result::Event;
  }
  // SGR mouse report: Esc [ < b ; x ; y M (press, motion) or m (release).
  if ((f == 'M' || f == 'm') && !params.empty() && params[0] == '<') {
    const auto p = numbers(params.substr(1));
    if (p.size() < 3) return Result::Skip;
    const int cb = p[0];
    if (cb & 64) return Result::Skip;  // wheel
    const int low = cb & 3;
    ev.key = 0;
    ev.row = p[2], ev.col = p[1];
    ev.button = low == 0 ? 0 : low == 1 ? 2 : low == 2 ? 1 : -1;
    if (f == 'm') ev.kind = InputEvent::MouseRelease;
    else if (cb & 32) ev.kind = InputEvent::MouseMove;
    else ev.kind = InputEvent::MousePress;
    if (ev.kind == InputEvent::MousePress && ev.button < 0) ev.kind = InputEvent::MouseMove;
    return Result::Event;
  }
  // Sequences with a private prefix such as '?' or '>' are skipped.
  if (!params.empty() && (params[0] < '0' || params[0] > '9') && params[0] != ';') return Result::Skip;
  const auto p = numbers(params);
  const unsigned mods = modifierBits(p);
  std::uint16_t key = 0;
  switch (f) {
    case 'A': key = cursorKey(scan::up, mods); break;
    case 'B': key = cursorKey(scan::down, mods); break;
    case 'C': key = cursorKey(scan::right, mods); break;
    case 'D': key = cursorKey(scan::left, mods); break;
    case 'H': key = cursorKey(scan::home, mods); break;
    case 'F': key = cursorKey(scan::end, mods); break;
    case 'P': case 'Q': case 'R': case 'S': key = functionKey(f - 'P' + 1u, mods); break;
    // Esc [ Z is back-tab: the Tab scan code with character 0.
    case 'Z': key = makeKey(0, scan::tab); break;
    case '~':
      // p[0] always exists. Examples: "\x1b[15~" is F5 (15 - 10), 17 is F6, 23 is F11, and
      // "\x1b[3;5~" is Ctrl-Del.
      switch (p[0]) {
        case 1: case 7: key = cursorKey(scan::home, mods); break;
        case 2: key = cursorKey(scan::ins, mods); break;
        case 3: key = cursorKey(scan::del, mods); break;
        case 4: case 8: key = cursorKey(scan::end, mods); break;
        case 5: key = cursorKey(scan::pgUp, mods); break;
        case 6: key = cursorKey(scan::pgDn, mods); break;
        case 11: case 12: case 13: case 14: case 15: key = functionKey(static_cast<unsigned>(p[0] - 10), mods); break;
        case 17: case 18: case 19: case 20: case 21: key = functionKey(static_cast<unsigned>(p[0] - 11), mods); break;
        case 23: case 24: key = functionKey(static_cast<unsigned>(p[0] - 12), mods); break;
        default: break;
      }
      break;
    default: break;
  }
  // An unknown final byte or number skips the whole sequence.
  if (key == 0) return Result::Skip;
  ev = InputEvent{InputEvent::Key, key, 0, 0, 0};
  return Result::Event;
}

}  // namespace platform::pc
