// Case, trimming, scrambling, date and time text.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/text.h"

namespace {

TEST(Case, UpcaseOnlyAsciiLetters) {
  std::string s = "abz AZ{`@[ \x82\x87 1";
  // Only a to z change. The neighbouring bytes `, {, @ and [ and the bytes 82h and 87h stay as
  // they are.
  UPCASE(s);
  EXPECT_EQ(s, "ABZ AZ{`@[ \x82\x87 1");
}

TEST(Case, PropcaseTable) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"JOHN o'NEIL-SMITH", "John O'Neil-Smith"},
      {"", ""},
      {"a", "A"},
      {"mcDONALD2nd", "Mcdonald2Nd"},
      {"  leading  blanks", "  Leading  Blanks"},
      {"\x81" "ber cafe", "\x81" "Ber Cafe"},  // a code page 437 letter is not a letter here
  };
  // From the table, a letter is capitalised at the start of the text or after any non-letter, and
  // every other letter is lowered. So the digit in mcDONALD2nd starts a new word (2Nd), and so do
  // the apostrophe and hyphen in o'NEIL-SMITH.
  for (auto c : cases) {
    std::string s = c.in;
    PROPCASE(s);
    EXPECT_EQ(s, c.out) << c.in;
  }
}

// The table shows the modes: 3 trims both ends, 1 only the front, 2 only the end, and 0 and 4 trim
// nothing. TRIMLEN also cuts control bytes such as tab, 01h and 1Fh; TRIMLENB cuts only blanks.
// The string's size never changes: kept bytes are copied to the front and the tail keeps its old
// bytes. For example, "  ab " in mode 1 becomes "ab b " with length 3.
TEST(Trim, Table) {
  struct Case {
    bool blanksOnly;
    std::string in;
    int mode;
    int len;
    std::string out;
  } cases[] = {
      {false, "  ab ", 3, 2, "abab "},  // kept bytes move to the front, the rest stays
      {false, "  ab ", 2, 4, "  ab "},
      {false, "  ab ", 1, 3, "ab b "},
      {false, "  ab ", 0, 5, "  ab "},
      {false, "  ab ", 4, 5, "  ab "},
      {false, "     ", 3, 0, "     "},
      {false, "     ", 1, 0, "     "},
      {false, "", 3, 0, ""},
      {false, "\t\x01x\x1f ", 3, 1, "x\x01x\x1f "},
      {false, "\xff a \xa0", 3, 5, "\xff a \xa0"},  // 80h-FFh are never cut
      {true, "\t a \t", 3, 5, "\t a \t"},
      {true, "  a\t  ", 3, 2, "a\ta\t  "},
      {true, "      ", 2, 0, "      "},
  };
  for (const auto& c : cases) {
    std::string s = c.in;
    // Starting at -99 shows that every case writes a length, including 0 for all-blank text.
    std::int16_t len = -99;
    if (c.blanksOnly) {
      TRIMLENB(s, static_cast<std::int16_t>(c.mode), len);
    } else {
      TRIMLEN(s, static_cast<std::int16_t>(c.mode), len);
    }
    EXPECT_EQ(len, c.len) << c.in << " mode " << c.mode;
    EXPECT_EQ(s, c.out) << c.in << " mode " << c.mode;
    EXPECT_EQ(s.size(), c.in.size());
  }
}

// Scrambling reads its settings; every test puts them back to the defaults.
class Scramble : public ::testing::Test {
 protected:
  void TearDown() override {
    unsetenv("TARVIK_PWKEY");
    unsetenv("TARVIK_PWMASK");
    std::string problem;
    // Re-running scrambleStart after clearing both variables puts the default key and mask back
    // for the next test; any problem text is ignored.
    scrambleStart(problem);
  }
};

TEST_F(Scramble, TwiceRestoresAndKeepsLength) {
  const std::string texts[] = {"", "a", "SECRET", "pass word 12345678", std::string("\0\xff\x20", 3)};
  // The last key is whatever passwordKey holds after setup. Scrambling twice with one key must
  // restore the text, and any non-empty text must change after one pass. The text with a zero byte
  // shows that length, not a terminator, bounds the work.
  const std::string keys[] = {"K", "XQZJKV", "ab", passwordKey()};
  for (const auto& key : keys) {
    for (const auto& text : texts) {
      std::string s = text;
      SCRAMBLE(s, key);
      EXPECT_EQ(s.size(), text.size());
      if (!text.empty()) {
        EXPECT_NE(s, text);
      }
      SCRAMBLE(s, key);
      EXPECT_EQ(s, text);
    }
  }
}

TEST_F(Scramble, OneCharacterKeyScramblesEveryByteAlike) {
  std::string s = "aaaa";
  SCRAMBLE(s, "Q");
  EXPECT_EQ(s, std::string(4, s[0]));
  // Each byte becomes text byte XOR key byte XOR mask. With a one-letter key every a becomes the
  // same byte.
  EXPECT_EQ(static_cast<std::uint8_t>(s[0]), 'a' ^ 'Q' ^ scrambleMask());
}

TEST_F(Scramble, EmptyKeyChangesNothing) {
  std::string s = "text";
  SCRAMBLE(s, "");
  EXPECT_EQ(s, "text");
}

// The stored password field is trimmed of trailing blanks before it is
// unscrambled: no scrambled character of a password may be a blank.
TEST_F(Scramble, DefaultsNeverYieldBlanksFromAscii) {
  std::string problem;
  ASSERT_TRUE(scrambleStart(problem));
  const std::string& key = passwordKey();
  ASSERT_EQ(key.size(), 6u);
  for (char k : key) EXPECT_TRUE(k >= 'A' && k <= 'Z');
  // Defaults give ASCII-range key letters (high bit clear) and a mask with bit 80h set. Any byte
  // below 80h XOR key XOR mask therefore has its high bit set, so it can never become a blank
  // (20h).
  EXPECT_TRUE(scrambleMask() & 0x80);
  for (int c = 0; c < 128; ++c) {
    std::string s(6, static_cast<char>(c));
    SCRAMBLE(s, key);
    for (char b : s) EXPECT_GE(static_cast<std::uint8_t>(b), 0x80) << c;
  }
}

TEST_F(Scramble, SettingsTakeEffect) {
  setenv("TARVIK_PWKEY", "QWERTY", 1);
  setenv("TARVIK_PWMASK", "7", 1);
  std::string problem;
  ASSERT_TRUE(scrambleStart(problem)) << problem;
  EXPECT_EQ(passwordKey(), "QWERTY");
  EXPECT_EQ(scrambleMask(), 7);
  std::string s = "A";
  SCRAMBLE(s, passwordKey());
  // The first byte uses the first key letter: A XOR Q XOR 7.
  EXPECT_EQ(static_cast<std::uint8_t>(s[0]), 'A' ^ 'Q' ^ 7);
  setenv("TARVIK_PWMASK", "255", 1);
  ASSERT_TRUE(scrambleStart(problem)) << problem;
  // 255 is accepted, so the mask's range reaches the full byte.
  EXPECT_EQ(scrambleMask(), 255);
}

// The rejected cases show the rules: the key must be exactly six uppercase letters, and the mask
// must be plain decimal from 0 to 255 with no sign, blank or hex prefix. The problem text must
// name the offending variable and fit on one line.
TEST_F(Scramble, MalformedSettingsNamed) {
  struct Case {
    const char* variable;
    const char* value;
  } cases[] = {
      {"TARVIK_PWKEY", ""},        {"TARVIK_PWKEY", "ABCDE"},   {"TARVIK_PWKEY", "ABCDEFG"},
      {"TARVIK_PWKEY", "abcdef"},  {"TARVIK_PWKEY", "ABC1EF"},  {"TARVIK_PWKEY", "ABCDE "},
      {"TARVIK_PWMASK", ""},       {"TARVIK_PWMASK", "256"},    {"TARVIK_PWMASK", "-1"},
      {"TARVIK_PWMASK", "0x80"},   {"TARVIK_PWMASK", " 12"},    {"TARVIK_PWMASK", "1000"},
  };
  for (const auto& c : cases) {
    // Both variables are cleared before each case so only one malformed setting is in play at a
    // time.
    unsetenv("TARVIK_PWKEY");
    unsetenv("TARVIK_PWMASK");
    setenv(c.variable, c.value, 1);
    std::string problem;
    EXPECT_FALSE(scrambleStart(problem)) << c.variable << "=" << c.value;
    EXPECT_NE(problem.find(c.variable), std::string::npos) << problem;
    EXPECT_EQ(problem.find('\n'), std::string::npos);
  }
}

// The field length chooses the year form: 10 or more characters take four digits, 8 or 9 take two,
// and fewer than 8 write nothing. Small years get 1900 added (94 becomes 1994, 100 becomes 2000, 0
// becomes 1900). Characters past the date stay as they were.
TEST(DateText, Fmtdate) {
  struct Case {
    int month, day, year;
    std::string before, after;
  } cases[] = {
      {3, 1, 94, "........", "03/01/94"},
      {3, 1, 94, "..........", "03/01/1994"},
      {3, 1, 100, "..........", "03/01/2000"},
      {3, 1, 0, "..........", "03/01/1900"},
      {12, 31, 1999, "........", "12/31/99"},
      {12, 31, 2024, "..........", "12/31/2024"},
      {1, 2, 2003, "........X", "01/02/03X"},  // nine characters: two-digit year
      {1, 2, 2003, "..........X", "01/02/2003X"},
      {1, 2, 3, ".......", "......."},  // too short: nothing written
  };
  for (const auto& c : cases) {
    std::string s = c.before;
    FMTDATE(static_cast<std::int16_t>(c.month), static_cast<std::int16_t>(c.day),
            static_cast<std::int16_t>(c.year), s);
    EXPECT_EQ(s, c.after);
  }
}

// Fields sit at fixed positions and separators are not checked. The year is read from four
// characters only when the text is exactly 10 long, otherwise from two. A year of 1900 or less
// then gets 1900 added, so 00 gives 1900 and an empty text gives 0/0/1900.
TEST(DateText, Parsdate) {
  struct Case {
    std::string text;
    int month, day, year;
  } cases[] = {
      {"03/01/94", 3, 1, 1994},
      {"03/01/1994", 3, 1, 1994},
      {"03-01-1900", 3, 1, 3800},  // 1900 or less counts as a two-digit year
      {"12.31.00", 12, 31, 1900},
      {"03/01/1994 ", 3, 1, 1919},  // not exactly 10: the year is "19"
      {"03/01/2559", 3, 1, 2559},    // the 8-bit running value is exact up to here
      {"03/01/9", 3, 1, 1990},       // short texts read "0" past the end
      {"", 0, 0, 1900},
  };
  for (const auto& c : cases) {
    // Starting at -1 shows that each output is written, even for empty text.
    std::int16_t m = -1, d = -1, y = -1;
    PARSDATE(m, d, y, c.text);
    EXPECT_EQ(m, c.month) << c.text;
    EXPECT_EQ(d, c.day) << c.text;
    EXPECT_EQ(y, c.year) << c.text;
  }
}

TEST(TimeText, FmttimeAndParstime) {
  std::string t5 = "xxxxx", t8 = "xxxxxxxx", t4 = "xxxx";
  // A 5-character field gets HH:MM and an 8-character field gets HH:MM:SS; a 4-character field is
  // left untouched.
  FMTTIME(9, 5, 7, t5);
  FMTTIME(23, 59, 1, t8);
  FMTTIME(1, 2, 3, t4);
  EXPECT_EQ(t5, "09:05");
  EXPECT_EQ(t8, "23:59:01");
  EXPECT_EQ(t4, "xxxx");

  struct Case {
    std::string text;
    int hour, minute, second;
  } cases[] = {
      {"12:30", 12, 30, 0},
      {"12:30:45", 12, 30, 45},
      {"12.30.45.", 12, 30, 45},
      {"12:30:4", 12, 30, 0},
      {"1", 10, 0, 0},
      {"", 0, 0, 0},
  };
  for (const auto& c : cases) {
    std::int16_t h = -1, m = -1, s = -1;
    PARSTIME(h, m, s, c.text);
    EXPECT_EQ(h, c.hour) << c.text;
    EXPECT_EQ(m, c.minute) << c.text;
    EXPECT_EQ(s, c.second) << c.text;
  }
}

TEST(TimeText, Elapsed) {
  struct Case {
    std::string start, end, result, expected;
  } cases[] = {
      {"23:59:59", "00:00:01", "........", "00:00:02"},
      {"10:00:00", "09:00:00", "........", "23:00:00"},
      {"10:00:00", "10:00:00", "........", "00:00:00"},
      {"08:15:30", "17:45:10", "........X", "09:29:40X"},
      {"08.15.30", "17-45-10", "........", "09:29:40"},  // separators are not looked at
      {"08:15:3", "17:45:10", "......", "??????"},
      {"08:15:30", "17:45:1", "........", "????????"},
      {"08:15:30", "17:45:10", ".......", "???????"},
      {"", "", "", ""},
  };
  for (const auto& c : cases) {
    std::string r = c.result;
    ELAPSED(c.start, c.end, r);
    EXPECT_EQ(r, c.expected) << c.start << " " << c.end;
  }
  // The result may be one of the two times.
  std::string t = "23:00:00";
  // 23:00:00 to 01:30:00 wraps midnight to 2 hours 30 minutes, written over the start time.
  ELAPSED(t, "01:30:00", t);
  EXPECT_EQ(t, "02:30:00");
}

// Every routine on every short text: the sanitizer run catches a byte read
// or written outside a string.
TEST(ShortText, NothingOutsideTheString) {
  for (std::size_t n = 0; n <= 11; ++n) {
    // Prefixes of length 0 to 11 of a date and time cover every length below, at and just past the
    // fixed field widths.
    const std::string base = std::string("12/31/1999 23:59:59").substr(0, n);
    std::string s = base;
    std::int16_t a = 0, b = 0, c = 0, len = 0;
    UPCASE(s);
    PROPCASE(s);
    for (std::int16_t mode = 0; mode < 4; ++mode) {
      s = base;
      TRIMLEN(s, mode, len);
      s = base;
      TRIMLENB(s, mode, len);
    }
    s = base;
    SCRAMBLE(s, "KEY");
    PARSDATE(a, b, c, base);
    PARSTIME(a, b, c, base);
    s = base;
    FMTDATE(12, 31, 1999, s);
    s = base;
    FMTTIME(23, 59, 59, s);
    s = base;
    ELAPSED(base, base, s);
    // Only the size is asserted; out-of-range reads and writes are left to the sanitizer run.
    EXPECT_EQ(s.size(), n);
  }
}

}  // namespace
