#include <gtest/gtest.h>

#include <cstdio>

#include "platform/pc/testing.h"
#include "support/input.h"
#include "tests/ui/screen_util.h"
#include "ui/ui.h"

namespace {

using namespace uitest;
namespace pct = platform::pctest;

constexpr std::int16_t kWin = 0x70, kItem = 0x71, kHi = 0x1F;

std::vector<std::string> numbered(int n) {
  std::vector<std::string> items(1);
  for (int i = 1; i <= n; ++i) {
    char s[16];
    std::snprintf(s, sizeof s, "Item %02d", i);
    items.push_back(s);
  }
  return items;
}

struct Result {
  std::string chosen;
  bool scriptEnded = false;
  std::uint64_t ticks = 0;
  std::vector<Shot> snaps;
  Shot before, after;
};

// Runs the list on a screen of x in 2Ah with the given key script.
Result pick(const std::vector<std::string>& items, const std::string& keys, std::int16_t top, std::int16_t left,
            std::int16_t bottom, std::int16_t mouse = 0, std::int16_t shadow = -1, std::int16_t explode = 0) {
  pct::reset(keys);
  fill('x', 0x2A);
  Result r;
  r.before = screenNow();
  r.chosen = "unchanged";
  std::int16_t style = 1;
  std::string title;
  try {
    SCROLWIN(items, r.chosen, top, left, bottom, style, kWin, kItem, kHi, -1, title, explode, shadow, mouse, 0, 1);
  } catch (const pct::ScriptEnded&) {
    r.scriptEnded = true;
  }
  r.ticks = pct::counters().ticksWaited;
  for (const auto& s : pct::snaps()) r.snaps.push_back(fromBytes(s));
  r.after = screenNow();
  return r;
}

TEST(PickList, ThreeShortItemsFitWithoutScrolling) {
  const std::vector<std::string> items{"", "alpha", "bravo", "charl"};
  const Result r = pick(items, "{Snap}{End}{Snap}{PgUp}{PgDn}{Snap}{Enter}", 4, 18, 22);
  ASSERT_FALSE(r.scriptEnded);
  EXPECT_EQ(r.chosen, "charl");
  ASSERT_EQ(r.snaps.size(), 3u);

  // right = 25, H = 19: border columns 17 and 26 (the scroll bar), rows 3 and 23.
  const Shot& s = r.snaps[0];
  EXPECT_EQ(s.text(3, 17, 26), chars({218}) + times(196, 8) + chars({191}));
  EXPECT_EQ(s.text(23, 17, 26), chars({192}) + times(196, 8) + chars({217}));
  EXPECT_EQ(s.text(4, 18, 25), " alpha  ");
  EXPECT_EQ(s.text(5, 18, 25), " bravo  ");
  EXPECT_EQ(s.text(6, 18, 25), " charl  ");
  for (int col = 18; col <= 24; ++col) {
    EXPECT_EQ(s.attr(4, col), kHi);
    EXPECT_EQ(s.attr(5, col), kItem);
  }
  EXPECT_EQ(s.attr(4, 25), kWin);
  EXPECT_EQ(s.text(7, 17, 26), chars({179}) + "        " + chars({176}));
  EXPECT_EQ(s.ch(4, 26), 24);
  EXPECT_EQ(s.ch(22, 26), 25);
  EXPECT_EQ(s.attr(4, 26), kWin);
  EXPECT_EQ(s.attr(22, 26), kWin);
  // The thumb: row top + 1 + floor((H - 3) cur / N) = 5 + 16 / 3.
  for (int row = 5; row <= 21; ++row) {
    EXPECT_EQ(s.ch(row, 26), 176);
    EXPECT_EQ(s.attr(row, 26), row == 10 ? kHi : kWin) << row;
  }
  // The lower-left shadow (mode -1) lies inside the saved rectangle.
  EXPECT_EQ(s.attr(4, 15), 0);
  EXPECT_EQ(s.attr(24, 24), 0);
  EXPECT_EQ(s.attr(24, 25), 0x2A);

  // End: item 3 highlighted, no scrolling, the thumb on row bottom - 1.
  const Shot& e = r.snaps[1];
  EXPECT_EQ(e.text(4, 18, 24), " alpha ");
  EXPECT_EQ(e.attr(4, 19), kItem);
  EXPECT_EQ(e.attr(6, 19), kHi);
  EXPECT_EQ(e.attr(21, 26), kHi);
  EXPECT_EQ(e.attr(10, 26), kWin);
  // Page up and page down change nothing when all items fit.
  EXPECT_EQ(r.snaps[2].image.bytes, e.image.bytes);
  // Everything covered is back.
  EXPECT_EQ(r.after.image.bytes, r.before.image.bytes);
}

// Every shadow mode, drawn at once or exploding: the list covers its border
// and shadow while it is open and leaves every cell as it found it.
TEST(PickList, EveryShadowIsPutBack) {
  struct Case {
    std::int16_t shadow, explode;
    int row, col;          // a cell the shadow covers: interior 6..15, columns 30..39
    std::uint8_t ch, attr;  // what it shows there while the list is open
  };
  const Case cases[] = {
      {0x4E, 0, 17, 27, 176, 0x4E}, {-1, 0, 17, 27, 'x', 0x00},   {-2, 0, 10, 28, 'x', 0x08},
      {-3, 0, 17, 42, 'x', 0x08},   {-3, 2, 6, 41, 'x', 0x08},    {-7, -1, 17, 41, 'x', 0x08},
  };
  const auto items = numbered(20);
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "shadow " << c.shadow << " explode " << c.explode);
    const Result r = pick(items, "{Down}{Snap}{Esc}", 6, 30, 15, 0, c.shadow, c.explode);
    ASSERT_FALSE(r.scriptEnded);
    ASSERT_EQ(r.snaps.size(), 1u);
    EXPECT_EQ(r.snaps[0].ch(c.row, c.col), c.ch);
    EXPECT_EQ(r.snaps[0].attr(c.row, c.col), c.attr);
    int changed = 0;
    for (std::size_t i = 0; i < r.after.image.bytes.size(); i += 2)
      if (r.after.image.bytes[i] != r.before.image.bytes[i] ||
          r.after.image.bytes[i + 1] != r.before.image.bytes[i + 1])
        ++changed;
    EXPECT_EQ(changed, 0);
  }
}

struct KeyCase {
  const char* keys;
  int chosen;  // item index, 0 for ""
};

TEST(PickList, KeysOnFiftyItemsTenRowsHigh) {
  const KeyCase cases[] = {
      {"{Enter}", 1},
      {"{PgDn}{Enter}", 11},
      {"{PgDn}{PgUp}{Enter}", 10},
      {"{PgDn}{PgDn}{PgDn}{PgDn}{PgDn}{PgDn}{Enter}", 41},  // the last page starts at 41
      {"{Ctrl-C}{Enter}", 11},
      {"{Ctrl-C}{Ctrl-R}{Enter}", 10},
      {"{Down}{Down}{Enter}", 3},
      {"{Ctrl-X}{Ctrl-X}{Ctrl-E}{Enter}", 2},
      {"{Up}{Enter}", 1},
      {"{End}{Enter}", 50},
      {"{End}{Down}{Enter}", 50},
      {"{End}{Home}{Enter}", 1},
      {"{Key 0,79}{Key 0,72}{Enter}", 49},
      {"{Down}{Down}{Key 55,71}{Enter}", 1},  // keypad 7 with Num Lock
      {"{Down}{Down}{Key 49,79}{Enter}", 50},  // keypad 1 with Num Lock
      {"{Down}7{Enter}", 2},
      {"{Down}{Esc}", 0},
      {"{Down}{Key 13,71}", -1},  // scan 71 wins over the character: Home, then the script ends
  };
  const auto items = numbered(50);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    const Result r = pick(items, c.keys, 5, 10, 14);
    if (c.chosen < 0) {
      EXPECT_TRUE(r.scriptEnded);
      continue;
    }
    ASSERT_FALSE(r.scriptEnded);
    EXPECT_EQ(r.chosen, c.chosen ? items[static_cast<std::size_t>(c.chosen)] : "");
    EXPECT_EQ(r.after.image.bytes, r.before.image.bytes);
  }
}

TEST(PickList, PagingScrollsTheLinesAndMovesTheThumb) {
  const auto items = numbered(50);
  const Result r = pick(items, "{Snap}{PgDn}{Snap}{PgUp}{Snap}{Down}{Snap}{Esc}", 5, 10, 14);
  ASSERT_EQ(r.snaps.size(), 4u);
  // right = 19, the scroll bar in column 20, thumb at row 6 + floor(7 cur / 50).
  struct Seen {
    int first, cur, thumb;
  };
  const Seen seen[] = {{1, 1, 6}, {11, 11, 7}, {1, 10, 7}, {2, 11, 7}};
  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const Shot& s = r.snaps[i];
    for (int k = 0; k < 10; ++k) {
      const int item = seen[i].first + k;
      EXPECT_EQ(s.text(5 + k, 10, 18), " " + items[static_cast<std::size_t>(item)] + " ");
      EXPECT_EQ(s.attr(5 + k, 11), item == seen[i].cur ? kHi : kItem);
    }
    for (int row = 6; row <= 13; ++row) {
      EXPECT_EQ(s.ch(row, 20), 176);
      EXPECT_EQ(s.attr(row, 20), row == seen[i].thumb ? kHi : kWin) << row;
    }
  }
}

TEST(PickList, EnterReturnsTheItemWithItsTrailingBlanks) {
  const std::vector<std::string> items{"", "ab   ", "cd  ", "ef   "};
  const Result r = pick(items, "{Down}{Enter}", 5, 10, 14);
  EXPECT_EQ(r.chosen, "cd  ");
}

TEST(PickList, NoItemsReturnsAtOnce) {
  for (const auto& items : {std::vector<std::string>{}, std::vector<std::string>{"ignored"}}) {
    const Result r = pick(items, "", 5, 10, 14);
    EXPECT_FALSE(r.scriptEnded);
    EXPECT_EQ(r.chosen, "unchanged");
    EXPECT_EQ(r.after.image.bytes, r.before.image.bytes);
  }
}

TEST(PickList, HandsTitleExplodeShadowAndStyleToWindow) {
  pct::reset("{Enter}");
  const auto items = numbered(3);
  std::string chosen, title = "List";
  std::int16_t style = 9, explode = 2, shadow = -3;
  SCROLWIN(items, chosen, 5, 10, 14, style, kWin, kItem, kHi, -1, title, explode, shadow, 0, 0, 1);
  EXPECT_EQ(chosen, "Item 01");
  EXPECT_EQ(title, "");
  EXPECT_EQ(explode, 0);
  EXPECT_EQ(shadow, 0);
  EXPECT_EQ(style, 0);
}

struct MouseCase {
  const char* keys;
  int chosen;            // item index, 0 for ""
  std::uint64_t ticks;   // clock ticks waited on the way
};

// Fifty items at rows 5..14, columns 10..19 with the scroll bar in column 20;
// the thumb starts on row 6.
TEST(PickList, Mouse) {
  const MouseCase cases[] = {
      // A first press on a line highlights it; a press on the highlighted
      // line after the pointer rested there with the button up chooses it.
      {"{Click 7,12}{Click 7,12}", 3, 0},
      {"{Click 7,12}{Enter}", 3, 0},
      {"{Click 7,12}{Click 8,12}{Enter}", 4, 0},
      // Pressed, held and released without a rest: highlighted, not chosen.
      {"{Press 7,12}{Idle 3}{Release}{Down}{Enter}", 4, 0},
      // The track below the thumb pages down while held, until the thumb
      // reaches the pointer: 1 -> 11 -> 21 -> 31.
      {"{Press 10,20}{Idle 20}{Release}{Enter}", 31, 6},
      // On the thumb nothing happens.
      {"{Press 6,20}{Idle 5}{Release}{Enter}", 1, 0},
      // Above the thumb pages up: first 31 -> 21, the highlight onto the page.
      {"{PgDn}{PgDn}{PgDn}{Click 6,20}{Enter}", 30, 2},
      // The down arrow scrolls one line a pass while held, the up arrow back.
      {"{Press 14,20}{Idle 4}{Release}{Enter}", 6, 10},
      {"{Press 14,20}{Idle 4}{Release}{Press 5,20}{Idle 1}{Release}{Enter}", 6, 14},
      // Dragged out of the list: slowly when near, faster when far.
      {"{Press 7,12}{Move 16,12}{Idle 2}{Release}{Enter}", 6, 6},
      {"{Press 7,12}{Move 20,12}{Idle 2}{Release}{Enter}", 6, 3},
      {"{Press 7,12}{Move 7,2}{Idle 5}{Release}{Enter}", 1, 6},
      {"{Press 7,12}{Move 7,24}{Idle 1}{Release}{Enter}", 5, 4},
      {"{Press 7,12}{Move 3,12}{Idle 1}{Release}{Enter}", 1, 4},
      // The right button cancels, wherever the pointer is.
      {"{Down}{RClick 8,40}", 0, 0},
      {"{RClick 7,12}", 0, 0},
  };
  const auto items = numbered(50);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    const Result r = pick(items, c.keys, 5, 10, 14, -1);
    ASSERT_FALSE(r.scriptEnded);
    EXPECT_EQ(r.chosen, c.chosen ? items[static_cast<std::size_t>(c.chosen)] : "");
    EXPECT_EQ(r.ticks, c.ticks);
    EXPECT_EQ(r.after.image.bytes, r.before.image.bytes);
  }
}

TEST(PickList, MouseIgnoredWhenOff) {
  const auto items = numbered(50);
  const Result r = pick(items, "{Click 7,12}{Click 7,12}{RClick 7,12}{Enter}", 5, 10, 14, 0);
  EXPECT_EQ(r.chosen, "Item 01");
}

TEST(PickList, PointerStartsBesideTheList) {
  pct::reset("{Snap}{Esc}");
  const auto items = numbered(5);
  std::string chosen, title;
  std::int16_t style = 1, explode = 0, shadow = 0;
  SCROLWIN(items, chosen, 5, 10, 14, style, kWin, kItem, kHi, -1, title, explode, shadow, -1, 0, 1);
  std::int16_t row = 0, col = 0;
  MOUSEPOS(row, col);
  EXPECT_EQ(row, 7);
  EXPECT_EQ(col, 22);
}

}  // namespace

namespace {

// Shapes the list is not meant for still end normally, inside the screen
// memory (checked under the sanitizers).
TEST(PickList, OddShapesEndNormally) {
  struct Shape {
    std::int16_t top, bottom, left;
    std::vector<std::string> items;
  };
  const Shape shapes[] = {
      {5, 5, 10, numbered(50)},               // one row
      {5, 6, 10, numbered(50)},               // two rows
      {5, 2, 10, numbered(50)},               // bottom above top
      {5, 14, 10, {"", "", "", ""}},          // empty items
      {24, 30, 75, numbered(50)},             // running off the screen
      {-3, 3, -5, numbered(50)},
  };
  for (const auto& s : shapes) {
    SCOPED_TRACE(testing::Message() << s.top << " " << s.bottom << " " << s.left);
    const Result r = pick(s.items, "{Down}{PgDn}{End}{PgUp}{Home}{Click 6,12}{Press 5,12}{Move 1,1}{Idle 3}{Release}{Enter}",
                          s.top, s.left, s.bottom, -1);
    EXPECT_FALSE(r.scriptEnded);
  }
}

}  // namespace
