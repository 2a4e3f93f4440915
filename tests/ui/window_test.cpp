/*
 * Draws windows with WINDOW, WINDOW2 and DWINDOW and checks the cells they write. The tests cover
 * border styles and border strings, when a title fits, title and shadow colours, exploding growth
 * counted in retrace pulses, clipping at the screen edge, and the arguments the routines write
 * back. draw sends one Args to the chosen routine. drawn resets the platform and draws on a blank
 * screen; for DWINDOW it also checks that the real screen was left untouched. Args coordinates are
 * the interior, so the frame lies one cell outside them.
 */
#include <gtest/gtest.h>

#include "platform/pc/testing.h"
#include "support/colour.h"
#include "tests/ui/screen_util.h"
#include "ui/ui.h"

namespace {

using namespace uitest;
namespace pct = platform::pctest;

enum class Routine { Window, Window2, DWindow };

// Defaults shared by most tests: interior rows 5..7 and columns 10..19, with fg 14 on bg 1 giving
// attribute 0x1E. The fields are passed by reference, so the routines' write-backs land here.
struct Args {
  std::int16_t top = 5, left = 10, bottom = 7, right = 19;
  std::int16_t style = 1;
  std::string borderChar;
  std::int16_t fg = 14, bg = 1, explode = 0, shadow = 0, titleColour = -1;
  std::string title;
};

// Draws with the routine; a DWINDOW draws into image (the screen for the others).
void draw(Routine r, Args& a, ScreenImage& image) {
  switch (r) {
    case Routine::Window:
      WINDOW(a.top, a.left, a.bottom, a.right, a.style, a.fg, a.bg, a.explode, a.shadow, a.titleColour, a.title, 0, 1);
      break;
    case Routine::Window2:
      WINDOW2(a.top, a.left, a.bottom, a.right, a.style, a.borderChar, a.fg, a.bg, a.explode, a.shadow,
              a.titleColour, a.title, 0, 1);
      break;
    case Routine::DWindow:
      DWINDOW(image, a.top, a.left, a.bottom, a.right, a.style, a.fg, a.bg, a.explode, a.shadow, a.titleColour,
              a.title);
      break;
  }
}

// Draws on a blank screen (or image) and returns what shows.
Shot drawn(Routine r, Args& a) {
  pct::reset("");
  // Both the screen and the image start as blanks in 0x07, so any other attribute in a shot came
  // from the window.
  ScreenImage image = filledImage(' ', 0x07);
  draw(r, a, image);
  if (r == Routine::DWindow) {
    Shot s;
    s.image = image;
    EXPECT_EQ(screenNow().image.bytes, filledImage(' ', 0x07).bytes) << "DWINDOW touched the screen";
    return s;
  }
  return screenNow();
}

struct StyleCase {
  Routine routine;
  std::int16_t style;
  std::string borderChar;
  std::string border;  // top-left, top run, top-right, left, right, bottom-left, bottom run, bottom-right
  // The value the routine leaves in style after drawing.
  std::int16_t styleAfter;
};

TEST(Window, BorderStylesOnASingleRowWindow) {
  // The window's interior is columns 10..14 of row 5, so its frame runs from column 9 to 15. A
  // style outside a routine's set draws a blank frame and comes back as 0. WINDOW2 style 6 keeps 6
  // even with an empty border string, and only WINDOW2 draws style 5.
  const StyleCase cases[] = {
      {Routine::Window, 0, "", "        ", 0},
      {Routine::Window, 1, "", chars({218, 196, 191, 179, 179, 192, 196, 217}), 1},
      {Routine::Window, 2, "", chars({201, 205, 187, 186, 186, 200, 205, 188}), 2},
      {Routine::Window, 3, "", chars({214, 196, 183, 186, 186, 211, 196, 189}), 3},
      {Routine::Window, 4, "", chars({213, 205, 184, 179, 179, 212, 205, 190}), 4},
      {Routine::Window, 7, "", "        ", 0},
      {Routine::Window, 5, "", "        ", 0},
      {Routine::Window, -1, "", "        ", 0},
      {Routine::Window2, 2, "*", chars({201, 205, 187, 186, 186, 200, 205, 188}), 2},
      {Routine::Window2, 5, "", chars({220, 220, 220, 221, 222, 223, 223, 223}), 5},
      {Routine::Window2, 6, "*", "********", 6},
      {Routine::Window2, 6, "", "        ", 6},
      {Routine::Window2, 7, "*", "        ", 0},
      {Routine::DWindow, 4, "", chars({213, 205, 184, 179, 179, 212, 205, 190}), 4},
      {Routine::DWindow, 5, "", "        ", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "routine " << static_cast<int>(c.routine) << " style " << c.style);
    Args a;
    a.top = a.bottom = 5;
    a.left = 10;
    a.right = 14;
    a.style = c.style;
    a.borderChar = c.borderChar;
    const Shot s = drawn(c.routine, a);
    // Picks one character of the border string, by the order given in StyleCase::border.
    const auto b = [&](int i) { return c.border.substr(static_cast<std::size_t>(i), 1); };
    EXPECT_EQ(s.text(4, 9, 15), b(0) + b(1) + b(1) + b(1) + b(1) + b(1) + b(2));
    EXPECT_EQ(s.text(5, 9, 15), b(3) + "     " + b(4));
    EXPECT_EQ(s.text(6, 9, 15), b(5) + b(6) + b(6) + b(6) + b(6) + b(6) + b(7));
    // The frame and the interior, rows 4..6 by columns 9..15, all take 0x1E, even with the blank
    // style-0 frame; the ring one cell outside must stay blank in 0x07.
    for (int row = 3; row <= 7; ++row)
      for (int col = 8; col <= 16; ++col) {
        const bool inside = row >= 4 && row <= 6 && col >= 9 && col <= 15;
        EXPECT_EQ(s.attr(row, col), inside ? 0x1E : 0x07) << row << "," << col;
        if (!inside) {
          EXPECT_EQ(s.ch(row, col), ' ') << row << "," << col;
        }
      }
    EXPECT_EQ(a.style, c.styleAfter);
  }
}

TEST(Window, MultiCharacterBorderStringFormsCornersAndSides) {
  Args a;
  a.top = a.bottom = 5;
  a.left = 10;
  a.right = 12;
  a.style = 6;
  // Each corner and side receives the whole string "#=" rather than a single character of it; the
  // expected rows show where the copies land.
  a.borderChar = "#=";
  const Shot s = drawn(Routine::Window2, a);
  EXPECT_EQ(s.text(4, 9, 15), "#=####=");
  EXPECT_EQ(s.text(5, 9, 15), "#=   #=");
}

struct TitleCase {
  Routine routine;
  std::int16_t style;
  std::string title;
  std::string topLine;  // columns 9..20 of row 4 for the interior 10..19
};

TEST(Window, TitleIsSetInWhenItFitsAndLeftOutOtherwise) {
  const std::string run10 = times(196, 10);
  // The interior is ten columns wide. A bracketed 7-character title takes 9 cells and leaves one
  // run cell before the corner; an 8-character title would fill all ten, so it is left out. In
  // style 6 the title is set off by blanks, so 6 characters fit and 7 do not.
  const TitleCase cases[] = {
      {Routine::Window, 1, "1234567", chars({218}) + "[1234567]" + chars({196, 191})},
      {Routine::Window, 1, "12345678", chars({218}) + run10 + chars({191})},
      {Routine::Window, 1, "A", chars({218}) + "[A]" + times(196, 7) + chars({191})},
      {Routine::DWindow, 1, "1234567", chars({218}) + "[1234567]" + chars({196, 191})},
      {Routine::DWindow, 1, "12345678", chars({218}) + run10 + chars({191})},
      {Routine::Window2, 6, "123456", "** 123456 **"},
      {Routine::Window2, 6, "1234567", "************"},
      {Routine::Window2, 1, "1234567", chars({218}) + "[1234567]" + chars({196, 191})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    Args a;
    a.style = c.style;
    a.borderChar = "*";
    a.title = c.title;
    const Shot s = drawn(c.routine, a);
    EXPECT_EQ(s.text(4, 9, 20), c.topLine);
    // With titleColour -1, every cell of the top line, title included, keeps the window attribute.
    for (int col = 9; col <= 20; ++col) EXPECT_EQ(s.attr(4, col), 0x1E) << col;
  }
}

struct TitleColourCase {
  std::int16_t titleColour;
  std::uint8_t titleAttr;
};

TEST(Window, TitleColour) {
  // In these cases, values 0..31 combine with the window background 1 (20 gives 0x94, 31 gives
  // 0x9F). Values from 32 up become the whole attribute (32 gives 0x20, 79 gives 0x4F); -1 keeps
  // 0x1E.
  const TitleColourCase cases[] = {{-1, 0x1E}, {0, 0x10}, {20, 0x94}, {31, 0x9F}, {32, 0x20}, {79, 0x4F}};
  for (const Routine r : {Routine::Window, Routine::DWindow}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.titleColour);
      Args a;
      a.title = "Ab";
      a.titleColour = c.titleColour;
      const Shot s = drawn(r, a);
      EXPECT_EQ(s.text(4, 10, 13), "[Ab]");
      EXPECT_EQ(s.attr(4, 10), 0x1E);
      EXPECT_EQ(s.attr(4, 11), c.titleAttr);
      EXPECT_EQ(s.attr(4, 12), c.titleAttr);
      EXPECT_EQ(s.attr(4, 13), 0x1E);
    }
  }
  // Style 6 puts the title one column further right.
  Args a;
  a.style = 6;
  a.borderChar = "*";
  a.title = "Ab";
  a.titleColour = 79;
  const Shot s = drawn(Routine::Window2, a);
  // Only the two title cells take 0x4F; the blanks on either side keep the window's 0x1E.
  EXPECT_EQ(s.text(4, 9, 14), "** Ab ");
  EXPECT_EQ(s.attr(4, 11), 0x1E);
  EXPECT_EQ(s.attr(4, 12), 0x4F);
  EXPECT_EQ(s.attr(4, 13), 0x4F);
  EXPECT_EQ(s.attr(4, 14), 0x1E);
}

struct ShadowCase {
  std::int16_t shadow;
  // The shadow area: two columns beside the border and a row below it.
  int colFrom, colTo, rowTo;       // the two columns, rows 5..rowTo
  int belowFrom, belowTo;          // row 12
  std::uint8_t ch, attr;           // what lands there ('x' kept when recoloured)
};

// The window's interior is rows 5..10, columns 5..20, on a screen of x in 2Ah.
TEST(Window, ShadowModes) {
  // The frame covers rows 4..11 by columns 4..21 in 0x1F. Shadow 0 draws nothing, since its column
  // range is empty. A positive shadow writes ch in that attribute; -1 and -2 keep the characters
  // and recolour them to 0x00 or 0x08. These three put the shadow on the left: columns 2..3, plus
  // row 12 from column 2 to 19. The values -3 and -30 put it on the right: columns 22..23 down to
  // row 12, plus row 12 from column 6 to 22.
  const ShadowCase cases[] = {
      {0, 0, -1, 0, 0, -1, 'x', 0x2A},
      {0x4E, 2, 3, 11, 2, 19, 176, 0x4E},
      {-1, 2, 3, 11, 2, 19, 'x', 0x00},
      {-2, 2, 3, 11, 2, 19, 'x', 0x08},
      {-3, 22, 23, 12, 6, 22, 'x', 0x08},
      {-30, 22, 23, 12, 6, 22, 'x', 0x08},
  };
  for (const Routine r : {Routine::Window, Routine::DWindow}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << "routine " << static_cast<int>(r) << " shadow " << c.shadow);
      pct::reset("");
      fill('x', 0x2A);
      ScreenImage image = filledImage('x', 0x2A);
      Args a;
      a.top = 5;
      a.left = 5;
      a.bottom = 10;
      a.right = 20;
      a.fg = 15;
      a.shadow = c.shadow;
      draw(r, a, image);
      Shot s;
      if (r == Routine::DWindow)
        s.image = image;
      else
        s = screenNow();
      for (int row = 1; row <= 25; ++row)
        for (int col = 1; col <= 80; ++col) {
          const bool window = row >= 4 && row <= 11 && col >= 4 && col <= 21;
          const bool shade = (row >= 5 && row <= c.rowTo && col >= c.colFrom && col <= c.colTo) ||
                             (row == 12 && col >= c.belowFrom && col <= c.belowTo);
          if (window) {
            // Frame cells are checked by attribute only, since their characters are border glyphs
            // and blanks.
            EXPECT_EQ(s.attr(row, col), 0x1F) << row << "," << col;
          } else if (shade) {
            EXPECT_EQ(s.ch(row, col), c.ch) << row << "," << col;
            EXPECT_EQ(s.attr(row, col), c.attr) << row << "," << col;
          } else {
            EXPECT_EQ(s.ch(row, col), 'x') << row << "," << col;
            EXPECT_EQ(s.attr(row, col), 0x2A) << row << "," << col;
          }
        }
    }
  }
}

TEST(Window, ExplodingGrowsInTenStepsForFiftySixByTwelve) {
  // The same window drawn at once, for comparison.
  pct::reset("");
  Args still;
  still.top = 7, still.left = 13, still.bottom = 18, still.right = 68;
  still.title = "Growing";
  still.shadow = -2;
  still.titleColour = 4;
  // WINDOW does not draw into the image; it is passed only because draw takes one.
  ScreenImage unused;
  draw(Routine::Window, still, unused);
  const Shot expected = screenNow();

  struct Case {
    std::int16_t explode;
    std::uint64_t pulses;
  };
  // With fast 1, explode 300 waits 300 retrace pulses on each of ten growth steps, 3000 in all;
  // explode 1 waits one per step, and -1 grows without waiting. Every result must equal the window
  // drawn at once.
  for (const Case c : {Case{300, 3000}, Case{1, 10}, Case{-1, 0}}) {
    SCOPED_TRACE(c.explode);
    pct::reset("");
    Args a;
    a.top = 7, a.left = 13, a.bottom = 18, a.right = 68;
    a.title = "Growing";
    a.shadow = -2;
    a.titleColour = 4;
    a.explode = c.explode;
    // The counters keep counting since the reset, so only the difference caused by this draw is
    // compared.
    const auto before = pct::counters().retracePulses;
    draw(Routine::Window, a, unused);
    EXPECT_EQ(pct::counters().retracePulses - before, c.pulses);
    EXPECT_EQ(screenNow().image.bytes, expected.image.bytes);
  }

  // A screen image never waits.
  pct::reset("");
  ScreenImage image = filledImage(' ', 0x07);
  Args a;
  a.top = 7, a.left = 13, a.bottom = 18, a.right = 68;
  a.title = "Growing";
  a.shadow = -2;
  a.titleColour = 4;
  a.explode = 300;
  DWINDOW(image, a.top, a.left, a.bottom, a.right, a.style, a.fg, a.bg, a.explode, a.shadow, a.titleColour, a.title);
  EXPECT_EQ(pct::counters().retracePulses, 0u);
  EXPECT_EQ(image.bytes, expected.image.bytes);
}

TEST(Window, ExplodingFramesGrowFromTheCentre) {
  // Unsynchronised writes (fast 0) wait one retrace per cell, so the pulses
  // add up the cells of every frame. 56 x 12 grows through interiors of
  // 6x2, 12x4, 18x6, 24x8, 30x10, 36x12, 42x12, 48x12, 54x12 and 56x12.
  const std::uint64_t cells = 8 * 4 + 14 * 6 + 20 * 8 + 26 * 10 + 32 * 12 + 38 * 14 + 44 * 14 + 50 * 14 +
                              56 * 14 + 58 * 14;
  struct Case {
    std::int16_t explode;
    std::uint64_t pulses;
  };
  // explode 0 draws only the full frame, 58 x 14 cells. -1 draws all ten frames with no extra
  // wait. 2 adds two pulses to each of the ten steps, which makes the 20 beyond the cells.
  for (const Case c : {Case{0, 58 * 14}, Case{-1, cells}, Case{2, cells + 20}}) {
    SCOPED_TRACE(c.explode);
    pct::reset("");
    std::int16_t style = 1, explode = c.explode, shadow = 0;
    std::string title;
    WINDOW(7, 13, 18, 68, style, 15, 1, explode, shadow, -1, title, 0, 0);
    EXPECT_EQ(pct::counters().retracePulses, c.pulses);
  }
  // An even width starts with the left edge one past the right and still
  // ends at the full size.
  for (const auto& [right, bottom] : {std::pair{11, 11}, std::pair{17, 10}, std::pair{10, 10}}) {
    pct::reset("");
    std::int16_t style = 1, explode = -1, shadow = 0;
    std::string title;
    WINDOW(10, 10, static_cast<std::int16_t>(bottom), static_cast<std::int16_t>(right), style, 15, 1, explode,
           shadow, -1, title, 0, 1);
    const Shot s = screenNow();
    EXPECT_EQ(s.ch(9, 9), 218);
    EXPECT_EQ(s.ch(bottom + 1, right + 1), 217);
  }
}

struct WriteBackCase {
  Routine routine;
  std::int16_t style, styleAfter;
};

TEST(Window, WritesBackTitleShadowExplodeAndStyle) {
  // Whatever explode was, after each draw the title is emptied and shadow and explode come back as
  // 0. Style is kept when the routine draws it and set to 0 otherwise, so WINDOW drops 6 while
  // WINDOW2 keeps it. The cursor shape must carry 0x2000, which the failure message treats as
  // hidden.
  const WriteBackCase cases[] = {
      {Routine::Window, 3, 3},   {Routine::Window, 9, 0},   {Routine::Window, 6, 0},  {Routine::Window2, 6, 6},
      {Routine::Window2, 9, 0},  {Routine::DWindow, 2, 2},  {Routine::DWindow, 5, 0},
  };
  for (const auto& c : cases) {
    for (const std::int16_t explode : {0, 2, -1}) {
      Args a;
      a.style = c.style;
      a.title = "T";
      a.shadow = -1;
      a.explode = explode;
      drawn(c.routine, a);
      EXPECT_EQ(a.title, "");
      EXPECT_EQ(a.shadow, 0);
      EXPECT_EQ(a.explode, 0);
      EXPECT_EQ(a.style, c.styleAfter);
      int row = 0, col = 0;
      std::uint16_t shape = 0;
      pct::cursor(row, col, shape);
      EXPECT_TRUE(shape & 0x2000) << "cursor left visible";
    }
  }
}

TEST(Window, RectangleRunningOffTheScreenWritesOnlyInside) {
  pct::reset("");
  std::int16_t style = 2, explode = 1, shadow = -3;
  std::string title = "Off";
  // This window runs past the bottom and right edges of the screen; fg 15 on bg 4 gives 0x4F. Its
  // left side lands at (20,69) with style 2's side character, as in the style table.
  WINDOW(20, 70, 30, 95, style, 15, 4, explode, shadow, 79, title, 0, 0);
  std::int16_t style2 = 1, explode2 = -1, shadow2 = 0x4E;
  title = "Corner";
  // This window's interior begins at (1,1), so its top border, left border and left-hand shadow
  // would fall above row 1 and left of column 1.
  WINDOW(1, 1, 3, 10, style2, 15, 4, explode2, shadow2, -1, title, 0, 1);
  // The interior's first row begins on the screen; the border and shadow
  // left of column 1 and above row 1 fall outside and are dropped.
  const Shot s = screenNow();
  EXPECT_EQ(s.ch(1, 1), ' ');
  EXPECT_EQ(s.attr(1, 1), 0x4F);
  EXPECT_EQ(s.ch(20, 69), 186);
  EXPECT_EQ(s.attr(20, 69), 0x4F);

  ScreenImage image = filledImage(' ', 0x07);
  std::int16_t style3 = 1, explode3 = 5, shadow3 = -1;
  title = "Image";
  // Both DWINDOW calls run past the image on every side they touch; the second hangs off the
  // bottom-right corner.
  DWINDOW(image, -3, -40, 40, 120, style3, 15, 4, explode3, shadow3, 32, title);
  DWINDOW(image, 24, 79, 26, 82, style3, 15, 4, explode3, shadow3, 32, title);
  Shot d;
  d.image = image;
  // The centre cell lies inside the large window's interior and must carry fg 15 on bg 4;
  // titleColour 32 affects only the title.
  EXPECT_EQ(d.attr(12, 40), 0x4F);
}

}  // namespace
