/*
 * Checks STATMSG, which shows a one-line message in a framed box, on the scripted PC test
 * platform. The tests cover the frame's position and colours, the screen being put back
 * afterwards, the answer taken from a list of keys, and the timed form that waits without reading
 * keys. Each case starts from pct::reset with a key script. The {Snap} script step records the
 * screen while the box is up, so the box can be inspected after it is gone.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/pc/testing.h"
#include "tests/ui/screen_util.h"
#include "ui/ui.h"

namespace {

using namespace uitest;
namespace pct = platform::pctest;

// One message box case. The frame is centred so that frameRight - frameLeft - 1 equals the message
// length plus its two blanks: for the 30-character message, 56 - 23 - 1 = 32.
struct BoxCase {
  std::string message;
  int row;
  int frameLeft, frameRight;  // the frame's columns; the message starts two right of frameLeft
};

TEST(MessageBox, GeometryAndRestore) {
  const BoxCase cases[] = {
      {"123456789012345678901234567890", 12, 23, 56},  // interior 24..55
      {"Hello", 2, 36, 44},                            // interior 37..43
      {"", 24, 38, 41},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    // The script snaps the screen with the box up, then presses x to dismiss it; keysWaiting()
    // being 0 afterwards shows that the key was consumed.
    pct::reset("{Snap}x");
    fill('x', 0x2A);
    const Shot before = screenNow();
    std::string keys, answer = "unchanged";
    // With an empty keys list there is no question to answer, so answer must come back as it went
    // in.
    STATMSG(c.message, keys, answer, static_cast<std::int16_t>(c.row), 0x4F, 0x4E, 0, 0, 1);
    EXPECT_EQ(answer, "unchanged");
    EXPECT_EQ(pct::keysWaiting(), 0u);
    EXPECT_EQ(screenNow().image.bytes, before.image.bytes);
    ASSERT_EQ(pct::snaps().size(), 1u);
    const Shot s = fromBytes(pct::snaps()[0]);
    const int l = c.frameLeft, r = c.frameRight, w = r - l - 1;
    EXPECT_EQ(s.text(c.row - 1, l, r), chars({218}) + times(196, w) + chars({191}));
    EXPECT_EQ(s.text(c.row, l, r), chars({179}) + " " + c.message + " " + chars({179}));
    EXPECT_EQ(s.text(c.row + 1, l, r), chars({192}) + times(196, w) + chars({217}));
    // Rows are clamped to 1..25 so the row-2 and row-24 cases stay on the screen; one column
    // beyond the frame on each side must keep the 'x' in 0x2A fill.
    for (int row = std::max(c.row - 2, 1); row <= std::min(c.row + 2, 25); ++row)
      for (int col = l - 1; col <= r + 1; ++col) {
        const bool box = row >= c.row - 1 && row <= c.row + 1 && col >= l && col <= r;
        const bool text = row == c.row && col >= l + 2 && col <= r - 2;
        // Message cells take the text attribute 0x4E, the rest of the frame the box attribute
        // 0x4F, and everything outside keeps the fill.
        const std::uint8_t expected = text ? 0x4E : box ? 0x4F : 0x2A;
        EXPECT_EQ(s.attr(row, col), expected) << row << "," << col;
        if (!box) {
          EXPECT_EQ(s.ch(row, col), 'x') << row << "," << col;
        }
      }
  }
}

TEST(MessageBox, RestoresExactlyTheSavedRectangle) {
  // Whatever lands in the saved rectangle while the box is up (here: the box
  // itself) goes; the column beyond it keeps what was there before the box.
  pct::reset("x");
  fill('x', 0x2A);
  PRINTAT("ab", 12, 21, 0x07, 0, 1);  // columns 21..22: 22 is saved, 21 is not
  std::string keys, answer;
  // This message gets the frame 23..56 from the first geometry case, so column 22 lies just inside
  // the saved area and column 21 outside it.
  STATMSG("123456789012345678901234567890", keys, answer, 12, 0x4F, 0x4E, 0, 0, 1);
  const Shot s = screenNow();
  EXPECT_EQ(s.text(12, 21, 22), "ab");
  EXPECT_EQ(s.attr(12, 22), 0x07);
}

struct AnswerCase {
  const char* script;
  std::string keys;
  std::string answer, keysAfter;
  bool ended;
};

TEST(MessageBox, Questions) {
  // The keys list is uppercased in place (YyNy becomes YYNY). The answer is the first script key
  // found in the list, ignoring case, so "n" gives "N" and x, F1 and Enter are passed over. When
  // the script runs out, as with "xz", ScriptEnded escapes and the answer is not checked.
  const AnswerCase cases[] = {
      {"n", "YyNy", "N", "YYNY", false},
      {"x{F1}{Enter}n", "YyNy", "N", "YYNY", false},
      {"Y", "YyNy", "Y", "YYNY", false},
      {"xz", "YyNy", "", "YYNY", true},
      {"1", "123", "1", "123", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    pct::reset(c.script);
    std::string keys = c.keys, answer = "before";
    bool ended = false;
    try {
      STATMSG("Continue (Y/N)?", keys, answer, 12, 0x4F, 0x4E, 0, 0, 1);
    } catch (const pct::ScriptEnded&) {
      ended = true;
    }
    EXPECT_EQ(ended, c.ended);
    EXPECT_EQ(keys, c.keysAfter);
    if (!c.ended) {
      EXPECT_EQ(answer, c.answer);
    }
  }
}

TEST(MessageBox, TimedBoxWaitsAndLeavesKeysAlone) {
  pct::reset("");
  fill('x', 0x2A);
  const Shot before = screenNow();
  std::string keys, answer = "unchanged";
  // The 18 here is a wait in ticks: the box stays up for 18 tick changes and never polls for a
  // key.
  STATMSG("Saved.", keys, answer, 12, 0x4F, 0x4E, 18, 0, 1);
  const auto c = pct::counters();
  EXPECT_EQ(c.ticksWaited, 18u);
  // 18 tick changes: between 17 and 18 tick periods of 1/18.2 s.
  EXPECT_GE(c.virtualNs, 17u * 54'900'000u);
  EXPECT_LE(c.virtualNs, 18u * 55'000'000u);
  EXPECT_EQ(c.polls, 0u);
  EXPECT_EQ(answer, "unchanged");
  EXPECT_EQ(screenNow().image.bytes, before.image.bytes);
}

}  // namespace
