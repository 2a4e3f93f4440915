/*
 * Parses a key script into ScriptEvent values in one pass. Plain text is decoded as UTF-8, mapped
 * by fromUnicode to code page 437 and turned into key events by keyForChar; "{{" types a literal
 * '{'. A braced group goes to parseBraced, which reads a command word and its arguments, or else
 * treats the group as a key name for namedKey. The first fault stops parsing, with a message that
 * names the byte offset.
 */
#include "platform/pc/keyscript.h"

#include <cctype>
#include <cstdio>

#include "platform/pc/cp437.h"
#include "platform/pc/keys.h"

namespace platform::pc {

namespace {

// Decodes one UTF-8 character at pos; false when the bytes are not UTF-8.
bool decodeUtf8(const std::string& s, std::size_t& pos, char32_t& cp) {
  // Reads bytes as unsigned so the comparisons with 80h and above work where char is signed.
  const auto b = [&s](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char c = b(pos);
  int extra = 0;
  if (c < 0x80) {
    cp = c;
  } else if ((c & 0xE0) == 0xC0 && c >= 0xC2) {
    cp = c & 0x1F, extra = 1;
  } else if ((c & 0xF0) == 0xE0) {
    cp = c & 0x0F, extra = 2;
  } else if ((c & 0xF8) == 0xF0 && c <= 0xF4) {
    cp = c & 0x07, extra = 3;
  } else {
    return false;
  }
  // The last continuation byte, at pos + extra, must lie inside the string. For a size of 3, pos 1
  // and extra 2, the test 3 >= 3 rejects a truncated sequence. For ASCII the + 1 makes the test
  // always false while pos < size.
  if (pos + extra >= s.size() + (extra ? 0 : 1)) return false;
  for (int i = 1; i <= extra; ++i) {
    if ((b(pos + i) & 0xC0) != 0x80) return false;
    cp = (cp << 6) | (b(pos + i) & 0x3F);
  }
  // Rejects overlong 3- and 4-byte forms, values past 10FFFFh and surrogates; overlong 2-byte
  // forms were already refused by the lead byte test.
  if ((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
      (cp >= 0xD800 && cp <= 0xDFFF))
    return false;
  // pos moves only on success, so the caller's start offset still points at the bad byte.
  pos += static_cast<std::size_t>(extra) + 1;
  return true;
}

std::string trim(const std::string& s) {
  std::size_t a = 0, b = s.size();
  while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
  while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
  return s.substr(a, b - a);
}

// Non-negative decimal (or 0x hexadecimal) number up to max.
bool number(const std::string& text, std::uint32_t max, std::uint32_t& value) {
  // Whitespace around the number is allowed.
  const std::string t = trim(text);
  if (t.empty()) return false;
  int base = 10;
  std::size_t i = 0;
  // "0x" alone has size 2, so it stays decimal and then fails on the 'x'.
  if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) base = 16, i = 2;
  std::uint64_t v = 0;
  for (; i < t.size(); ++i) {
    // Decimal digits count in both bases and a to f only in hex; anything else gives -1.
    const int d = std::isdigit(static_cast<unsigned char>(t[i])) ? t[i] - '0'
                  : (base == 16 && std::isxdigit(static_cast<unsigned char>(t[i])))
                      ? std::tolower(static_cast<unsigned char>(t[i])) - 'a' + 10
                      : -1;
    if (d < 0) return false;
    v = v * static_cast<unsigned>(base) + static_cast<unsigned>(d);
    // Checked after every digit, so v stays far inside 64 bits: with max 255, "256" fails at its
    // third digit.
    if (v > max) return false;
  }
  value = static_cast<std::uint32_t>(v);
  return true;
}

bool pair(const std::string& args, std::uint32_t maxA, std::uint32_t maxB, std::uint32_t& a, std::uint32_t& b) {
  // The split is at the first comma, so a second comma makes the second number fail.
  const auto comma = args.find(',');
  if (comma == std::string::npos) return false;
  return number(args.substr(0, comma), maxA, a) && number(args.substr(comma + 1), maxB, b);
}

// The first whitespace-delimited word, lowercased, picks the command, and args is the trimmed
// rest. why is set only on failure, and the caller appends it to its message.
bool parseBraced(const std::string& inside, ScriptEvent& ev, std::string& why) {
  const std::string body = trim(inside);
  std::size_t split = 0;
  while (split < body.size() && !std::isspace(static_cast<unsigned char>(body[split]))) ++split;
  std::string word = body.substr(0, split);
  for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const std::string args = trim(body.substr(split));

  auto position = [&](ScriptEvent::Kind kind) {
    std::uint32_t r = 0, c = 0;
    // number accepts 0, so the lower bounds are checked here. The limits are a fixed 25 rows and
    // 80 columns.
    if (!pair(args, 25, 80, r, c) || r < 1 || c < 1) {
      why = "needs a row 1 to 25 and a column 1 to 80";
      return false;
    }
    // Fields in order: kind, key, row, col, count.
    ev = ScriptEvent{kind, 0, static_cast<int>(r), static_cast<int>(c), 0};
    return true;
  };
  auto bare = [&](ScriptEvent::Kind kind) {
    if (!args.empty()) {
      why = "takes no arguments";
      return false;
    }
    ev = ScriptEvent{kind, 0, 0, 0, 0};
    return true;
  };

  if (word == "key") {
    std::uint32_t c = 0, s = 0;
    if (!pair(args, 255, 255, c, s)) {
      why = "needs a character code and a scan code, 0 to 255";
      return false;
    }
    // "{Key 0,0x3B}" gives key 3B00h.
    ev = ScriptEvent{ScriptEvent::Key, makeKey(static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(s)), 0, 0, 0};
    return true;
  }
  if (word == "click") return position(ScriptEvent::Click);
  if (word == "rclick") return position(ScriptEvent::RClick);
  if (word == "move") return position(ScriptEvent::Move);
  if (word == "press") return position(ScriptEvent::Press);
  if (word == "release") return bare(ScriptEvent::Release);
  if (word == "snap") return bare(ScriptEvent::Snap);
  if (word == "idle") {
    std::uint32_t n = 0;
    // 0 polls is accepted.
    if (!number(args, maxIdlePolls, n)) {
      why = "needs a number of polls, 0 to " + std::to_string(maxIdlePolls);
      return false;
    }
    ev = ScriptEvent{ScriptEvent::Idle, 0, 0, 0, n};
    return true;
  }
  std::uint16_t key = 0;
  // The whole body goes to namedKey, which does its own lowercasing, only when it is a single
  // word: "{Ctrl-A}" works, but "{Page Up}" fails.
  if (args.empty() && namedKey(body, key)) {
    ev = ScriptEvent{ScriptEvent::Key, key, 0, 0, 0};
    return true;
  }
  why = "is not a key name";
  return false;
}

}  // namespace

bool parseKeyScript(const std::string& script, std::vector<ScriptEvent>& events, std::string& problem) {
  // On failure, events still holds the events parsed before the fault.
  events.clear();
  std::size_t pos = 0;
  while (pos < script.size()) {
    if (script[pos] == '{') {
      // Only an opening brace is doubled; a lone '}' in text is typed like any other character.
      if (pos + 1 < script.size() && script[pos + 1] == '{') {
        events.push_back(ScriptEvent{ScriptEvent::Key, keyForChar('{'), 0, 0, 0});
        pos += 2;
        continue;
      }
      // The first '}' after the opening brace closes the group, so groups cannot nest.
      const auto close = script.find('}', pos);
      if (close == std::string::npos) {
        problem = "TARVIK_KEYS: '{' at offset " + std::to_string(pos) + " is not closed by '}'";
        return false;
      }
      // For "{Click 3,4}" at offset 0, inside is "Click 3,4".
      const std::string inside = script.substr(pos + 1, close - pos - 1);
      ScriptEvent ev;
      std::string why;
      if (!parseBraced(inside, ev, why)) {
        problem = "TARVIK_KEYS: {" + inside + "} at offset " + std::to_string(pos) + " " + why;
        return false;
      }
      events.push_back(ev);
      pos = close + 1;
      continue;
    }
    const std::size_t start = pos;
    char32_t cp = 0;
    if (!decodeUtf8(script, pos, cp)) {
      problem = "TARVIK_KEYS: the byte at offset " + std::to_string(start) + " is not UTF-8";
      return false;
    }
    const auto ch = fromUnicode(cp);
    // Characters with no code page 437 form stop the parse.
    if (!ch) {
      char hex[16];
      std::snprintf(hex, sizeof hex, "U+%04X", static_cast<unsigned>(cp));
      problem = "TARVIK_KEYS: the character " + std::string(hex) + " at offset " + std::to_string(start) +
                " has no code page 437 form";
      return false;
    }
    // Each text character becomes one Key event: 'A' gives 1E41h.
    events.push_back(ScriptEvent{ScriptEvent::Key, keyForChar(*ch), 0, 0, 0});
  }
  return true;
}

}  // namespace platform::pc
